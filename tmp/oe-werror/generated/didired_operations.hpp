// The operation table of strategy/statement/Didired.py: each operation's name, parameters
// and lines, the names bound at load and the method table. Written at
// build time by cmake/line_table.py; change the statement file, not this
// one. Include it after frame/module_frame.hpp and frame/operation.hpp.
#pragma once

namespace didired {
inline constexpr const char* module_name = "Didired";

namespace parameters {
inline constexpr const char* read_data_from_file[] = {"file_path"};
inline constexpr const char* process_data[] = {"data"};
inline constexpr const char* scan_n_numbers[] = {"casino", "table", "currency", "balance", "initial_balance", "version", "scan_times", "just_start"};
inline constexpr const char* Didired_Strategy[] = {"casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number", "to_addr", "version", "liveStats"};
inline constexpr const char* Didired_Simulator[] = {"base_unit", "initial_balance", "goal", "max_loss"};
inline constexpr const char* Didired_Percentage[] = {"base_unit", "initial_balance", "goal", "max_loss", "username", "already_checked"};
inline constexpr const char* Didired_Optimal_Base_Unit[] = {"casino", "table", "currency", "initial_balance", "goal", "max_loss", "username"};
}  // namespace parameters

namespace info {
inline constexpr frame::OperationInfo read_data_from_file{"read_data_from_file", "Didired.read_data_from_file", module_name, didired::lines::start::read_data_from_file, parameters::read_data_from_file, didired::lines::body::read_data_from_file};
inline constexpr frame::OperationInfo process_data{"process_data", "Didired.process_data", module_name, didired::lines::start::process_data, parameters::process_data, didired::lines::body::process_data};
inline constexpr frame::OperationInfo scan_n_numbers{"scan_n_numbers", "Didired.scan_n_numbers", module_name, didired::lines::start::scan_n_numbers, parameters::scan_n_numbers, didired::lines::body::scan_n_numbers};
inline constexpr frame::OperationInfo Didired_Strategy{"Didired_Strategy", "Didired.Didired_Strategy", module_name, didired::lines::start::Didired_Strategy, parameters::Didired_Strategy, didired::lines::body::Didired_Strategy};
inline constexpr frame::OperationInfo Didired_Simulator{"Didired_Simulator", "Didired.Didired_Simulator", module_name, didired::lines::start::Didired_Simulator, parameters::Didired_Simulator, didired::lines::body::Didired_Simulator};
inline constexpr frame::OperationInfo Didired_Percentage{"Didired_Percentage", "Didired.Didired_Percentage", module_name, didired::lines::start::Didired_Percentage, parameters::Didired_Percentage, didired::lines::body::Didired_Percentage};
inline constexpr frame::OperationInfo Didired_Optimal_Base_Unit{"Didired_Optimal_Base_Unit", "Didired.Didired_Optimal_Base_Unit", module_name, didired::lines::start::Didired_Optimal_Base_Unit, parameters::Didired_Optimal_Base_Unit, didired::lines::body::Didired_Optimal_Base_Unit};
}  // namespace info

namespace body {
frame::Ref read_data_from_file(frame::Frame& frame, PyObject* const* arguments);
frame::Ref process_data(frame::Frame& frame, PyObject* const* arguments);
frame::Ref scan_n_numbers(frame::Frame& frame, PyObject* const* arguments);
frame::Ref Didired_Strategy(frame::Frame& frame, PyObject* const* arguments);
frame::Ref Didired_Simulator(frame::Frame& frame, PyObject* const* arguments);
frame::Ref Didired_Percentage(frame::Frame& frame, PyObject* const* arguments);
frame::Ref Didired_Optimal_Base_Unit(frame::Frame& frame, PyObject* const* arguments);
}  // namespace body

inline constexpr frame::BoundImport bound_imports[] = {
    {"Rotaplay", "Rotaplay", nullptr, didired::lines::bound::Rotaplay},
    {"time", "time", nullptr, didired::lines::bound::time},
    {"datetime", "datetime", "datetime", didired::lines::bound::datetime},
    {"os", "os", nullptr, didired::lines::bound::os},
    {"tk", "tkinter", nullptr, didired::lines::bound::tk},
    {"messagebox", "tkinter", "messagebox", didired::lines::bound::messagebox},
    {"json", "json", nullptr, didired::lines::bound::json},
    {"Live_Graph", "Live_Graph", nullptr, didired::lines::bound::Live_Graph},
    {"random", "random", nullptr, didired::lines::bound::random},
};

inline PyMethodDef method_table[] = {
    frame::single_operation<info::read_data_from_file, body::read_data_from_file>(),
    frame::single_operation<info::process_data, body::process_data>(),
    frame::bound_operation<info::scan_n_numbers, body::scan_n_numbers>(),
    frame::bound_operation<info::Didired_Strategy, body::Didired_Strategy>(),
    frame::bound_operation<info::Didired_Simulator, body::Didired_Simulator>(),
    frame::bound_operation<info::Didired_Percentage, body::Didired_Percentage>(),
    frame::bound_operation<info::Didired_Optimal_Base_Unit, body::Didired_Optimal_Base_Unit>(),
};
}  // namespace didired
