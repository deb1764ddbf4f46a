// read_data_from_file and process_data: the strategy's saved form data.
//
// Their statements, line by line, are read_data_from_file and process_data
// in strategy/statement/Didired.py.
//
// `os` and `json` are the module's bound names and `open` the builtin, each
// found as the statement finds a global, so a caller may replace any of them.
#include "../operations.hpp"
#include "../../frame/with_statement.hpp"
#include "python_statements.hpp"

namespace didired {

using frame::literals::operator""_name;

namespace {

using statements::call_method;

namespace line = lines::form_data;

// The form's keys, as the statement writes them.
inline constexpr std::string_view option_key = lines::texts::form_data::option[0];
inline constexpr std::string_view scan_key = lines::texts::form_data::scan[0];

}  // namespace

Ref body::read_data_from_file(Frame& frame, PyObject* const* args) {
    PyObject* const file_path = args[0];

    frame.line = line::size;
    Ref os = frame.global("os"_name);
    Ref path = frame::attribute(os.get(), "path"_name);
    Ref size = call_method(path.get(), "getsize"_name, file_path);

    frame.line = line::empty;
    Ref zero = frame::integer(0);
    if (frame::compare(size.get(), zero.get(), Py_EQ)) return Ref::borrow(Py_None);

    frame.line = line::open;
    Ref open = frame.global("open"_name);
    Ref mode = frame::text("r");
    Ref file = frame::call(open.get(), file_path, mode.get());
    return frame::with_statement(frame, file.get(), line::open, line::load, [&](PyObject* opened) {
        Ref json = frame.global("json"_name);
        return call_method(json.get(), "load"_name, opened);
    });
}

Ref body::process_data(Frame& frame, PyObject* const* args) {
    PyObject* const data = args[0];

    frame.line = line::option;
    Ref option_name = frame::text(option_key);
    Ref your_option = call_method(data, "get"_name, option_name.get());

    frame.line = line::scan;
    Ref scan_name = frame::text(scan_key);
    Ref your_scan = call_method(data, "get"_name, scan_name.get());

    frame.line = line::answer;
    return Ref::steal(PyTuple_Pack(2, your_option.get(), your_scan.get()));
}

}  // namespace didired
