// The three editing operations of Panelgraft: their names, parameters and
// start lines, and their bodies (line_editing.cpp). Every line that a
// traceback entry names comes from the statement file
// installer/statement/Panelgraft.py, through the table written from it at
// build time (panelgraft_lines.hpp).
#pragma once

#include "../frame/operation.hpp"
#include "panelgraft_lines.hpp"

namespace panelgraft {

using frame::Frame;
using frame::OperationInfo;
using frame::Ref;

inline constexpr const char* module_name = "Panelgraft";

inline constexpr const char* edit_parameters[] = {"file_path", "code_to_add", "target_line"};

inline constexpr OperationInfo add_code_after_line_info{"add_code_after_line", "Panelgraft.add_code_after_line",
                                                        module_name, lines::start::add_code_after_line,
                                                        edit_parameters, lines::body::add_code_after_line};
inline constexpr OperationInfo add_code_after_two_lines_info{
    "add_code_after_two_lines", "Panelgraft.add_code_after_two_lines", module_name,
    lines::start::add_code_after_two_lines, edit_parameters, lines::body::add_code_after_two_lines};
inline constexpr OperationInfo add_code_after_three_lines_info{
    "add_code_after_three_lines", "Panelgraft.add_code_after_three_lines", module_name,
    lines::start::add_code_after_three_lines, edit_parameters, lines::body::add_code_after_three_lines};

Ref add_code_after_line(Frame& frame, PyObject* const* args);
Ref add_code_after_two_lines(Frame& frame, PyObject* const* args);
Ref add_code_after_three_lines(Frame& frame, PyObject* const* args);

// The install run, carried out once the module's names are bound (install_run.cpp).
void install(PyObject* module, int& line);

}  // namespace panelgraft
