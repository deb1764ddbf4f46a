// The seven operations of Didired: their names, parameters and start lines,
// and their bodies, each defined in the file of its own subject. Every line
// that a traceback entry names comes from the statement file
// strategy/statement/Didired.py, through the table written from it at build
// time (didired_lines.hpp).
#pragma once

#include "../frame/operation.hpp"
#include "didired_lines.hpp"

namespace didired {

using frame::Frame;
using frame::OperationInfo;
using frame::Ref;

inline constexpr const char* module_name = "Didired";

namespace parameters {
inline constexpr const char* file_path[] = {"file_path"};
inline constexpr const char* data[] = {"data"};
inline constexpr const char* scan[] = {"casino", "table", "currency", "balance", "initial_balance",
                                       "version", "scan_times", "just_start"};
inline constexpr const char* strategy[] = {"casino", "table",    "currency", "base_unit", "initial_balance", "goal",
                                           "max_loss", "number", "to_addr", "version", "liveStats"};
inline constexpr const char* simulator[] = {"base_unit", "initial_balance", "goal", "max_loss"};
inline constexpr const char* percentage[] = {"base_unit", "initial_balance", "goal", "max_loss", "username",
                                             "already_checked"};
inline constexpr const char* optimal[] = {"casino", "table", "currency", "initial_balance", "goal", "max_loss",
                                          "username"};
}  // namespace parameters

inline constexpr OperationInfo read_data_from_file_info{"read_data_from_file", "Didired.read_data_from_file",
                                                        module_name, lines::start::read_data_from_file,
                                                        parameters::file_path, lines::body::read_data_from_file};
inline constexpr OperationInfo process_data_info{"process_data", "Didired.process_data", module_name,
                                                 lines::start::process_data, parameters::data,
                                                 lines::body::process_data};
inline constexpr OperationInfo scan_n_numbers_info{"scan_n_numbers", "Didired.scan_n_numbers", module_name,
                                                   lines::start::scan_n_numbers, parameters::scan,
                                                   lines::body::scan_n_numbers};
inline constexpr OperationInfo strategy_info{"Didired_Strategy", "Didired.Didired_Strategy", module_name,
                                             lines::start::Didired_Strategy, parameters::strategy,
                                             lines::body::Didired_Strategy};
inline constexpr OperationInfo simulator_info{"Didired_Simulator", "Didired.Didired_Simulator", module_name,
                                              lines::start::Didired_Simulator, parameters::simulator,
                                              lines::body::Didired_Simulator};
inline constexpr OperationInfo percentage_info{"Didired_Percentage", "Didired.Didired_Percentage", module_name,
                                               lines::start::Didired_Percentage, parameters::percentage,
                                               lines::body::Didired_Percentage};
inline constexpr OperationInfo optimal_info{"Didired_Optimal_Base_Unit", "Didired.Didired_Optimal_Base_Unit",
                                            module_name, lines::start::Didired_Optimal_Base_Unit,
                                            parameters::optimal, lines::body::Didired_Optimal_Base_Unit};

Ref read_data_from_file(Frame& frame, PyObject* const* args);
Ref process_data(Frame& frame, PyObject* const* args);
Ref scan_n_numbers(Frame& frame, PyObject* const* args);
Ref didired_strategy(Frame& frame, PyObject* const* args);
Ref didired_simulator(Frame& frame, PyObject* const* args);
Ref didired_percentage(Frame& frame, PyObject* const* args);
Ref didired_optimal_base_unit(Frame& frame, PyObject* const* args);

// Whether `name` in the module's namespace is still the module's own
// operation `body`: then a caller inside the module may run it directly
// instead of calling through the interpreter.
bool is_own_operation(PyObject* function, PyObject* module, PyCFunction entry);

template <const OperationInfo& info, frame::OperationBody body>
PyCFunction bound_entry_of() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&frame::bound_entry<info, body>));
}

}  // namespace didired
