// The install run: at the first import, the strategy's menu entry, its two
// controls and its show-and-hide script go into the host's index.html and
// scripts.js, found beside this module's file or, in a packaged host, in the
// folder sys._MEIPASS.
#include "file_replacement.hpp"
#include "operations.hpp"
#include "python_calls.hpp"

#include <string_view>

namespace panelgraft {
namespace {

using frame::attribute;
using frame::check;
using frame::lookup_global;
using frame::text;
using frame::literals::operator""_name;

void bind(PyObject* globals, const frame::Name& name, PyObject* value) {
    check(PyDict_SetItem(globals, name.get(), value));
}

// Whether `block` already stands in the file at `path`, read as the edits
// read it. A file that cannot be read holds no block: its edit then runs and
// reports the error as it would without this test (a file that is not a
// regular file is not opened: reading a FIFO would wait for a writer).
bool block_present(PyObject* globals, PyObject* path, PyObject* block) {
    try {
        refuse_unless_regular_file(path);
        Ref open = lookup_global(globals, "open"_name);
        Ref read_mode = text("r");
        Ref file = frame::call(open.get(), path, read_mode.get());
        Ref content = closing(file.get(), [&] { return call_method(file.get(), "read"_name); });
        return check(PySequence_Contains(content.get(), block)) == 1;
    } catch (frame::PyError& error) {
        if (!is_exception_family(error)) throw;
        return false;
    }
}

struct Edit {
    const frame::Name& operation;
    const frame::Name& file;   // the module-level name of the file's path
    const frame::Name& block;  // the module-level name of the block
    std::string_view anchor;  // the text of the line after which the block goes
    int line;
};

}  // namespace

void install(PyObject* module, int& line) {
    // The lines of the install run's statements (panelgraft_lines.hpp).
    namespace at = lines::install;
    PyObject* globals = PyModule_GetDict(module);

    // The blocks, each exactly the text of its statement: code1 the
    // strategy's menu entry; code2 the choice of progression and the wait
    // count, leaving didired_wait_options open for the page line that the
    // edit repeats after it to close; code3 the call that sets up the
    // show-and-hide behaviour; code4 that function, ending inside an if
    // block, a listener call and the function, which the three script lines
    // repeated after it close.
    namespace texts = lines::texts::install;
    line = at::code1;
    bind(globals, "code1"_name, text(texts::code1[0]).get());
    line = at::code2;
    bind(globals, "code2"_name, text(texts::code2[0]).get());
    line = at::code3;
    bind(globals, "code3"_name, text(texts::code3[0]).get());
    line = at::code4;
    bind(globals, "code4"_name, text(texts::code4[0]).get());

    // base_path = os.path.dirname(os.path.abspath(__file__)), and
    // sys._MEIPASS instead when sys has that attribute; any other error of
    // reading it ends the import.
    line = at::base_path;
    Ref os = lookup_global(globals, "os"_name);
    Ref os_path = attribute(os.get(), "path"_name);
    Ref file = lookup_global(globals, "__file__"_name);
    Ref absolute = call_method(os_path.get(), "abspath"_name, file.get());
    Ref base_path = call_method(os_path.get(), "dirname"_name, absolute.get());
    line = at::packaged_test;
    Ref sys = lookup_global(globals, "sys"_name);
    if (PyObject* packaged = PyObject_GetAttr(sys.get(), "_MEIPASS"_name.get())) {
        line = at::packaged_path;
        base_path = Ref::steal(packaged);
    } else if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
        PyErr_Clear();
    } else {
        frame::throw_error();
    }
    bind(globals, "base_path"_name, base_path.get());

    line = at::file_path_html;
    Ref html_name = text(texts::file_path_html[0]);
    Ref html_path = call_method(os_path.get(), "join"_name, base_path.get(), html_name.get());
    bind(globals, "file_path_html"_name, html_path.get());
    line = at::file_path_js;
    Ref js_name = text(texts::file_path_js[0]);
    Ref js_path = call_method(os_path.get(), "join"_name, base_path.get(), js_name.get());
    bind(globals, "file_path_js"_name, js_path.get());

    // The four edits, each on its own: one that fails prints its message and
    // the run goes on. An edit whose block already stands in its file is
    // left out, so a host whose page persists from one start to the next
    // keeps a single copy of each block.
    const Edit edits[] = {
        {"add_code_after_line"_name, "file_path_html"_name, "code1"_name, texts::edit1[0], at::edit1},
        {"add_code_after_two_lines"_name, "file_path_html"_name, "code2"_name, texts::edit2[0], at::edit2},
        {"add_code_after_line"_name, "file_path_js"_name, "code3"_name, texts::edit3[0], at::edit3},
        {"add_code_after_three_lines"_name, "file_path_js"_name, "code4"_name, texts::edit4[0], at::edit4},
    };
    for (const Edit& edit : edits) {
        line = edit.line;
        Ref path = lookup_global(globals, edit.file);
        Ref block = lookup_global(globals, edit.block);
        if (!block_present(globals, path.get(), block.get())) {
            Ref operation = lookup_global(globals, edit.operation);
            Ref anchor = text(edit.anchor);
            frame::call(operation.get(), path.get(), block.get(), anchor.get());
        }
    }
}

}  // namespace panelgraft
