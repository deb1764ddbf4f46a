// The three editing operations of Panelgraft: their names, parameters and
// start lines, and their bodies (line_editing.cpp).
#pragma once

#include "../frame/operation.hpp"

namespace panelgraft {

using frame::Frame;
using frame::OperationInfo;
using frame::Ref;

inline constexpr const char* module_name = "Panelgraft";

inline constexpr const char* edit_parameters[] = {"file_path", "code_to_add", "target_line"};

inline constexpr OperationInfo add_code_after_line_info{"add_code_after_line", "Panelgraft.add_code_after_line",
                                                        module_name, 4, edit_parameters};
inline constexpr OperationInfo add_code_after_two_lines_info{
    "add_code_after_two_lines", "Panelgraft.add_code_after_two_lines", module_name, 35, edit_parameters};
inline constexpr OperationInfo add_code_after_three_lines_info{
    "add_code_after_three_lines", "Panelgraft.add_code_after_three_lines", module_name, 67, edit_parameters};

Ref add_code_after_line(Frame& frame, PyObject* const* args);
Ref add_code_after_two_lines(Frame& frame, PyObject* const* args);
Ref add_code_after_three_lines(Frame& frame, PyObject* const* args);

// The install run, carried out once the module's names are bound (install_run.cpp).
void install(PyObject* module, int& line);

}  // namespace panelgraft
