// The operation table of installer/statement/Panelgraft.py: each operation's name, parameters
// and lines, the names bound at load and the method table. Written at
// build time by cmake/line_table.py; change the statement file, not this
// one. Include it after frame/module_frame.hpp and frame/operation.hpp.
#pragma once

namespace panelgraft {
inline constexpr const char* module_name = "Panelgraft";

namespace parameters {
inline constexpr const char* add_code_after_line[] = {"file_path", "code_to_add", "target_line"};
inline constexpr const char* add_code_after_two_lines[] = {"file_path", "code_to_add", "target_line"};
inline constexpr const char* add_code_after_three_lines[] = {"file_path", "code_to_add", "target_line"};
}  // namespace parameters

namespace info {
inline constexpr frame::OperationInfo add_code_after_line{"add_code_after_line", "Panelgraft.add_code_after_line", module_name, panelgraft::lines::start::add_code_after_line, parameters::add_code_after_line, panelgraft::lines::body::add_code_after_line};
inline constexpr frame::OperationInfo add_code_after_two_lines{"add_code_after_two_lines", "Panelgraft.add_code_after_two_lines", module_name, panelgraft::lines::start::add_code_after_two_lines, parameters::add_code_after_two_lines, panelgraft::lines::body::add_code_after_two_lines};
inline constexpr frame::OperationInfo add_code_after_three_lines{"add_code_after_three_lines", "Panelgraft.add_code_after_three_lines", module_name, panelgraft::lines::start::add_code_after_three_lines, parameters::add_code_after_three_lines, panelgraft::lines::body::add_code_after_three_lines};
}  // namespace info

namespace body {
frame::Ref add_code_after_line(frame::Frame& frame, PyObject* const* arguments);
frame::Ref add_code_after_two_lines(frame::Frame& frame, PyObject* const* arguments);
frame::Ref add_code_after_three_lines(frame::Frame& frame, PyObject* const* arguments);
}  // namespace body

inline constexpr frame::BoundImport bound_imports[] = {
    {"os", "os", nullptr, panelgraft::lines::bound::os},
    {"sys", "sys", nullptr, panelgraft::lines::bound::sys},
};

inline PyMethodDef method_table[] = {
    frame::bound_operation<info::add_code_after_line, body::add_code_after_line>(),
    frame::bound_operation<info::add_code_after_two_lines, body::add_code_after_two_lines>(),
    frame::bound_operation<info::add_code_after_three_lines, body::add_code_after_three_lines>(),
};
}  // namespace panelgraft
