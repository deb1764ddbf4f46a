// The install run: at the first import, the strategy's menu entry, its two
// controls and its show-and-hide script go into the host's index.html and
// scripts.js, found beside this module's file or, in a packaged host, in the
// folder sys._MEIPASS.
#include "operations.hpp"
#include "python_calls.hpp"

#include <span>
#include <string>
#include <string_view>

namespace panelgraft {
namespace {

using frame::attribute;
using frame::check;
using frame::lookup_global;
using frame::text;
using frame::literals::operator""_name;

// One line of a block: its indentation, its text and its trailing spaces.
struct BlockLine {
    int leading;
    std::string_view text;
    int trailing;
};

// A block begins with a line break, and each of its lines ends with one.
constexpr std::size_t block_length(std::span<const BlockLine> lines) {
    std::size_t length = 1;
    for (const BlockLine& line : lines)
        length += static_cast<std::size_t>(line.leading) + line.text.size() + static_cast<std::size_t>(line.trailing) + 1;
    return length;
}

std::string block_text(std::span<const BlockLine> lines) {
    std::string block(1, '\n');
    for (const BlockLine& line : lines) {
        block.append(static_cast<std::size_t>(line.leading), ' ');
        block.append(line.text);
        block.append(static_cast<std::size_t>(line.trailing), ' ');
        block.push_back('\n');
    }
    return block;
}

// code1: the strategy's entry in the host's strategy menu.
constexpr BlockLine code1[] = {
    {44, R"(<option value="Didired">Didired</option>)", 0},
};

// code2: the choice of progression and the wait count. It leaves
// didired_wait_options open: the page line that the edit repeats after it
// closes that element.
constexpr BlockLine code2[] = {
    {36, R"(<div id="didired_container" class="hidden">)", 0},
    {40, R"(<select id="option_menu_zeruviv_your_option" name="option_menu_zeruviv_your_option" >)", 0},
    {44, R"(<option value="" disabled selected>Select a betting progression option:</option>)", 0},
    {44, R"(<option value="Martingale">Super Martingale</option>)", 0},
    {44, R"(<option value="Fibonacci">Fibonacci</option>)", 0},
    {40, R"(</select>)", 0},
    {36, R"(</div>)", 2},
    {0, "", 0},
    {36, R"(<div id ="didired_wait_options" class="input-row hidden">)", 0},
    {40, R"(<div id="didired_wait_container">)", 0},
    {44,
     R"(<input type="number" id="option_menu_zeruviv_your_scan" name="option_menu_zeruviv_your_scan" placeholder="Wait for n losses" min="0">)",
     0},
    {40, R"(</div>)", 1},
};

// code3: the call that sets up the show-and-hide behaviour as the script loads.
constexpr BlockLine code3[] = {
    {0, "toggleDidiredOptions();", 0},
};

// code4: the show-and-hide function. It ends inside an if block, a listener
// call and the function itself; the three script lines that the edit repeats
// after it close them.
constexpr BlockLine code4[] = {
    {0, "function toggleDidiredOptions() {", 0},
    {4, "const strategyDropdown = document.getElementById('option_menu_strategy');", 0},
    {4, "const DidiredOptions = document.getElementById('didired_container');", 0},
    {4, "const DidiredWaitContainer = document.getElementById('didired_wait_options');", 0},
    {4, "const DidiredWaitInput = document.getElementById('option_menu_zeruviv_your_scan');", 1},
    {0, "", 0},
    {4, "// MAIN STRATEGY CHANGE", 0},
    {4, "strategyDropdown.addEventListener('change', function () {", 0},
    {8, R"(const isDidired = this.value === "Didired";)", 0},
    {8, "DidiredOptions.classList.toggle('hidden', !isDidired);", 0},
    {8, "DidiredWaitContainer.classList.toggle('hidden', !isDidired);", 0},
    {8, "if (!isDidired) {", 0},
    {12, "// Reset state", 0},
    // The progression choice is the select inside the container: resetting
    // the container itself (a div) would leave the choice standing.
    {12, "DidiredOptions.querySelector('select').selectedIndex = 0;", 0},
    {12, "DidiredWaitContainer.classList.add('hidden');", 0},
    {12, "DidiredWaitInput.value = '';", 4},
};

static_assert(block_length(code1) == 86);
static_assert(block_length(code2) == 1008);
static_assert(block_length(code3) == 25);
static_assert(block_length(code4) == 857);

// The anchors of edits 1 and 2: the host's strategy-menu line for Tessaline
// (with its trailing space) and the number input of the host's Quadrix.
constexpr std::string_view tessaline_option = R"(<option value="Tessaline">Tessaline</option> )";
constexpr std::string_view lumora_input =
    R"(<input type="number" id="lumoraPick_center_input" name="lumoraPick_center" placeholder="Your lucky number" min="1" max="36">)";

Ref python_text(std::string_view value) {
    return Ref::steal(PyUnicode_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size())));
}

void bind(PyObject* globals, const frame::Name& name, PyObject* value) {
    check(PyDict_SetItem(globals, name.get(), value));
}

// Whether `block` already stands in the file at `path`, read as the edits
// read it. A file that cannot be read holds no block: its edit then runs and
// reports the error as it would without this test.
bool block_present(PyObject* globals, PyObject* path, PyObject* block) {
    try {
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
    std::string_view anchor;
    int line;
};

}  // namespace

void install(PyObject* module, int& line) {
    // The lines of the install run's statements (panelgraft_lines.hpp).
    namespace at = lines::install;
    PyObject* globals = PyModule_GetDict(module);

    line = at::code1;
    bind(globals, "code1"_name, python_text(block_text(code1)).get());
    line = at::code2;
    bind(globals, "code2"_name, python_text(block_text(code2)).get());
    line = at::code3;
    bind(globals, "code3"_name, python_text(block_text(code3)).get());
    line = at::code4;
    bind(globals, "code4"_name, python_text(block_text(code4)).get());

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
    Ref html_name = text("index.html");
    Ref html_path = call_method(os_path.get(), "join"_name, base_path.get(), html_name.get());
    bind(globals, "file_path_html"_name, html_path.get());
    line = at::file_path_js;
    Ref js_name = text("scripts.js");
    Ref js_path = call_method(os_path.get(), "join"_name, base_path.get(), js_name.get());
    bind(globals, "file_path_js"_name, js_path.get());

    // The anchor of edit 2 is the input line with its indentation of 40 spaces.
    const std::string lumora_anchor = std::string(40, ' ') + std::string(lumora_input);
    // The four edits, each on its own: one that fails prints its message and
    // the run goes on. An edit whose block already stands in its file is
    // left out, so a host whose page persists from one start to the next
    // keeps a single copy of each block.
    const Edit edits[] = {
        {"add_code_after_line"_name, "file_path_html"_name, "code1"_name, tessaline_option, at::edit1},
        {"add_code_after_two_lines"_name, "file_path_html"_name, "code2"_name, lumora_anchor, at::edit2},
        {"add_code_after_line"_name, "file_path_js"_name, "code3"_name, "toggleQuadrixOptions();", at::edit3},
        {"add_code_after_three_lines"_name, "file_path_js"_name, "code4"_name, R"(lumoraInput.value = "";)", at::edit4},
    };
    for (const Edit& edit : edits) {
        line = edit.line;
        Ref path = lookup_global(globals, edit.file);
        Ref block = lookup_global(globals, edit.block);
        if (!block_present(globals, path.get(), block.get())) {
            Ref operation = lookup_global(globals, edit.operation);
            Ref anchor = python_text(edit.anchor);
            frame::call(operation.get(), path.get(), block.get(), anchor.get());
        }
    }
}

}  // namespace panelgraft
