// read_data_from_file and process_data: the strategy's saved form data.
//
// As Python, with the lines of the module's source:
//
//   24 def read_data_from_file(file_path):
//   25     size = os.path.getsize(file_path)
//   26     if size == 0:
//   27         return None
//   28     with open(file_path, "r") as file:
//   29         return json.load(file)
//   30
//   31
//   32 def process_data(data):
//   33     your_option = data.get("option_menu_zeruviv_your_option")
//   34     your_scan = data.get("option_menu_zeruviv_your_scan")
//   35     return your_option, your_scan
//
// `os` and `json` are the module's bound names and `open` the builtin, each
// found as the statement finds a global, so a caller may replace any of them.
#include "../operations.hpp"
#include "python_statements.hpp"

namespace didired {
namespace {

using statements::call_method;

namespace line {
constexpr int size = 25, empty = 26, open = 28, load = 29;
constexpr int option = 33, scan = 34, answer = 35;
}  // namespace line

inline constexpr const char* option_key = "option_menu_zeruviv_your_option";
inline constexpr const char* scan_key = "option_menu_zeruviv_your_scan";

// A special method as the interpreter finds it for a statement: on the type,
// bound to the object; empty when the type has none.
Ref lookup_special(PyObject* object, const char* name) {
    Ref key = frame::text(name);
    PyObject* found = _PyType_Lookup(Py_TYPE(object), key.get());  // borrowed; sets no error
    if (!found) return Ref();
    Ref held = Ref::borrow(found);  // the type may drop it while the descriptor runs
    descrgetfunc get = Py_TYPE(found)->tp_descr_get;
    if (!get) return held;
    return Ref::steal_or_empty(get(held.get(), object, reinterpret_cast<PyObject*>(Py_TYPE(object))));
}

// `with manager as value: return body(value)`, with the context manager
// protocol of the with statement: __enter__ and __exit__ from the type, the
// exit called with the error being handled, and a true answer swallowing it
// (the function then returns None).
template <class Body>
Ref with_statement(Frame& frame, PyObject* manager, int with_line, int body_line, Body&& body) {
    Ref enter = lookup_special(manager, "__enter__");
    if (!enter) {
        frame::raise(PyExc_TypeError, "'%.200s' object does not support the context manager protocol",
                     Py_TYPE(manager)->tp_name);
    }
    Ref exit = lookup_special(manager, "__exit__");
    if (!exit) {
        frame::raise(PyExc_TypeError,
                     "'%.200s' object does not support the context manager protocol (missed __exit__ method)",
                     Py_TYPE(manager)->tp_name);
    }
    Ref value = frame::call(enter.get());

    Ref result;
    try {
        frame.line = body_line;
        result = body(value.get());
    } catch (frame::PyError& error) {
        // The exit sees the error as it stands in the interpreter: already
        // carrying this frame's entry at the failing line. That entry goes
        // again when the error is let go, since the frame adds it on the way out.
        frame.line = with_line;
        PyObject* exception = error.exception();
        Ref traceback_before = Ref::steal_or_empty(PyException_GetTraceback(exception));
        error.add_traceback_entry(frame.info().traceback_name, frame.info().file, body_line, frame.globals());
        exception = error.exception();
        bool swallow;
        {
            statements::Handling handling(exception);
            Ref traceback = Ref::steal_or_empty(PyException_GetTraceback(exception));
            Ref answer = frame::call(exit.get(), reinterpret_cast<PyObject*>(Py_TYPE(exception)), exception,
                                     traceback ? traceback.get() : Py_None);
            swallow = frame::truth(answer.get());
        }
        if (swallow) return Ref::borrow(Py_None);
        PyException_SetTraceback(exception, traceback_before ? traceback_before.get() : Py_None);
        frame.line = body_line;
        throw;
    }
    frame.line = with_line;
    frame::call(exit.get(), Py_None, Py_None, Py_None);
    return result;
}

}  // namespace

Ref read_data_from_file(Frame& frame, PyObject* const* args) {
    PyObject* const file_path = args[0];

    frame.line = line::size;
    Ref os = frame.global("os");
    Ref path = frame::attribute(os.get(), "path");
    Ref size = call_method(path.get(), "getsize", file_path);

    frame.line = line::empty;
    Ref zero = frame::integer(0);
    if (frame::compare(size.get(), zero.get(), Py_EQ)) return Ref::borrow(Py_None);

    frame.line = line::open;
    Ref open = frame.global("open");
    Ref mode = frame::text("r");
    Ref file = frame::call(open.get(), file_path, mode.get());
    return with_statement(frame, file.get(), line::open, line::load, [&](PyObject* opened) {
        Ref json = frame.global("json");
        return call_method(json.get(), "load", opened);
    });
}

Ref process_data(Frame& frame, PyObject* const* args) {
    PyObject* const data = args[0];

    frame.line = line::option;
    Ref option_name = frame::text(option_key);
    Ref your_option = call_method(data, "get", option_name.get());

    frame.line = line::scan;
    Ref scan_name = frame::text(scan_key);
    Ref your_scan = call_method(data, "get", scan_name.get());

    frame.line = line::answer;
    return Ref::steal(PyTuple_Pack(2, your_option.get(), your_scan.get()));
}

}  // namespace didired
