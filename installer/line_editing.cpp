// add_code_after_line, add_code_after_two_lines, add_code_after_three_lines:
// a block of text inserted after the first line that contains an anchor
// text. Problems are reported by a printed message, never raised, except for
// errors outside the Exception family (KeyboardInterrupt, SystemExit).
//
// The operations behave as the Python of add_code_after_line and its two
// siblings in installer/statement/Panelgraft.py, whose lines their traceback
// entries name.
//
// Two things differ from writing the file in place with open(file_path, 'w'):
// the new content goes to a file beside it that replaces it only when it is
// complete (file_replacement.hpp), so a failed write leaves the page as it
// was; and file_path must be a path (str, bytes or os.PathLike) - an open
// file descriptor is refused before anything is read, since such a file can
// be neither replaced nor, once the reading has closed it, written.
#include "../frame/with_statement.hpp"
#include "file_replacement.hpp"
#include "operations.hpp"

namespace panelgraft {

using frame::literals::operator""_name;

namespace {

using frame::check;
using frame::text;

// What each operation copies between the anchor line and the block.
enum class Insertion {
    join_to_anchor,  // none: the anchor line loses its line end
    after_one,       // the one line that follows the anchor line
    after_three,     // the three lines that follow it
};

void print_message(Frame& frame, PyObject* message) {
    Ref print = frame.global("print"_name);
    frame::call(print.get(), message);
}

// The file's lines as read in text mode, each with its line end. `at` is
// the operation's group of lines (panelgraft_lines.hpp, lines::groups).
template <class Lines>
Ref read_file_lines(Frame& frame, PyObject* path, const Lines& at) {
    frame.line = at.open_for_reading;
    Ref open = frame.global("open"_name);
    Ref read_mode = text("r");
    Ref file = frame::call(open.get(), path, read_mode.get());
    return frame::with_statement(frame, file.get(), at.open_for_reading, at.read_lines, [&](PyObject* opened) {
        Ref read = call_method(opened, "readlines"_name);
        return Ref::steal(PySequence_List(read.get()));
    });
}

void append(PyObject* list, PyObject* item) { check(PyList_Append(list, item)); }

// Makes the insertion at the anchor line `anchor` of `lines`, whose entry has
// just been appended to `new_lines`.
void insert(Insertion insertion, PyObject* lines, Py_ssize_t anchor, PyObject* new_lines, PyObject* code_to_add) {
    const Py_ssize_t count = PyList_GET_SIZE(lines);
    switch (insertion) {
        case Insertion::join_to_anchor: {
            PyObject* line = PyList_GET_ITEM(lines, anchor);
            Ref line_end = text("\n");
            if (frame::truth(call_method(line, "endswith"_name, line_end.get()).get())) {
                Ref joined = call_method(line, "rstrip"_name, line_end.get());
                check(PyList_SetItem(new_lines, PyList_GET_SIZE(new_lines) - 1, joined.release()));
            }
            break;
        }
        case Insertion::after_one:
            if (anchor + 1 < count) append(new_lines, PyList_GET_ITEM(lines, anchor + 1));
            break;
        case Insertion::after_three:
            // The three lines are copied when they are there. With only one or
            // two lines after the anchor those are copied, the same rule by
            // which add_code_after_two_lines copies its one line when there is
            // one and an anchor on the last line copies nothing: the result
            // always reads anchor, the lines that follow it, the block, the
            // same lines again.
            for (Py_ssize_t k = anchor + 1; k <= anchor + 3 && k < count; ++k)
                append(new_lines, PyList_GET_ITEM(lines, k));
            break;
    }
    append(new_lines, code_to_add);
}

template <class Lines>
Ref edit_after_anchor(Frame& frame, PyObject* const* args, Insertion insertion, const Lines& at) {
    PyObject* const file_path = args[0];
    PyObject* const code_to_add = args[1];
    PyObject* const target_line = args[2];
    try {
        frame.line = at.open_for_reading;
        Ref os = frame.global("os"_name);
        Ref path = call_method(os.get(), "fspath"_name, file_path);
        Ref lines = read_file_lines(frame, path.get(), at);

        frame.line = at.walk;
        Ref new_lines = Ref::steal(PyList_New(0));
        bool found = false;
        // `lines` is this call's own list; nothing else can change it.
        const Py_ssize_t count = PyList_GET_SIZE(lines.get());
        for (Py_ssize_t i = 0; i < count; ++i) {
            PyObject* line = PyList_GET_ITEM(lines.get(), i);
            append(new_lines.get(), line);
            frame.line = at.match;
            const bool is_anchor = check(PySequence_Contains(line, target_line)) == 1;
            if (is_anchor && !found) {
                frame.line = at.insert_block;
                insert(insertion, lines.get(), i, new_lines.get(), code_to_add);
                found = true;
            }
            frame.line = at.walk;
        }

        if (!found) {
            frame.line = at.report_not_found;
            Ref target = formatted(target_line);
            Ref head = text("Target line '");
            Ref tail = text("' not found in file. Code not added.");
            print_message(frame, concat(concat(head.get(), target.get()).get(), tail.get()).get());
            return Ref::borrow(Py_None);
        }

        frame.line = at.write_back;
        Ref open = frame.global("open"_name);
        replace_file_content(open.get(), path.get(), new_lines.get());
    } catch (frame::PyError& error) {
        if (!is_exception_family(error)) throw;
        frame.line = at.report_error;
        try {
            Ref head = text("An error occurred: ");
            Ref detail = formatted(error.exception());
            print_message(frame, concat(head.get(), detail.get()).get());
        } catch (frame::PyError& report_failure) {
            // Raised while handling the first error, it carries that one as
            // its context.
            set_context(report_failure, error);
            throw;
        }
    }
    return Ref::borrow(Py_None);
}

}  // namespace

Ref body::add_code_after_line(Frame& frame, PyObject* const* args) {
    return edit_after_anchor(frame, args, Insertion::join_to_anchor, lines::groups::add_code_after_line);
}

Ref body::add_code_after_two_lines(Frame& frame, PyObject* const* args) {
    return edit_after_anchor(frame, args, Insertion::after_one, lines::groups::add_code_after_two_lines);
}

Ref body::add_code_after_three_lines(Frame& frame, PyObject* const* args) {
    return edit_after_anchor(frame, args, Insertion::after_three, lines::groups::add_code_after_three_lines);
}

}  // namespace panelgraft
