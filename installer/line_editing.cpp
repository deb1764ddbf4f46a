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
// be neither replaced nor, once the reading has closed it, written. A path
// that is not a regular file (a FIFO, a device) is refused before it is
// opened, which could wait for ever for a writer.
#include "../frame/with_statement.hpp"
#include "file_replacement.hpp"
#include "operations.hpp"

#include <utility>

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

// The file's lines as read in text mode, each with its line end: what
// readlines() answers, as it answers it. `at` is the operation's group of
// lines (panelgraft_lines.hpp, lines::groups).
template <class Lines>
Ref read_file_lines(Frame& frame, PyObject* path, const Lines& at) {
    frame.line = at.open_for_reading;
    Ref open = frame.global("open"_name);
    Ref read_mode = text("r");
    Ref file = frame::call(open.get(), path, read_mode.get());
    return frame::with_statement(frame, file.get(), at.open_for_reading, at.read_lines,
                                 [&](PyObject* opened) { return call_method(opened, "readlines"_name); });
}

void append(PyObject* list, PyObject* item) { check(PyList_Append(list, item)); }

Ref add(PyObject* a, long b) {
    Ref number = frame::integer(b);
    return Ref::steal(PyNumber_Add(a, number.get()));
}

// `index, line = pair`, as the interpreter unpacks two targets.
std::pair<Ref, Ref> unpack_two(PyObject* pair) {
    PyObject* iterator = PyObject_GetIter(pair);
    if (!iterator) {
        if (!PyErr_ExceptionMatches(PyExc_TypeError) || PySequence_Check(pair)) frame::throw_error();
        PyErr_Clear();
        frame::raise(PyExc_TypeError, "cannot unpack non-iterable %.200s object", Py_TYPE(pair)->tp_name);
    }
    Ref items = Ref::steal(iterator);
    Ref first = Ref::steal_or_empty(PyIter_Next(items.get()));
    if (!first) frame::raise(PyExc_ValueError, "not enough values to unpack (expected 2, got 0)");
    Ref second = Ref::steal_or_empty(PyIter_Next(items.get()));
    if (!second) frame::raise(PyExc_ValueError, "not enough values to unpack (expected 2, got 1)");
    if (Ref::steal_or_empty(PyIter_Next(items.get()))) {
        if (PyList_CheckExact(pair) || PyTuple_CheckExact(pair) || PyDict_CheckExact(pair))
            frame::raise(PyExc_ValueError, "too many values to unpack (expected 2, got %zd)", PyObject_Size(pair));
        frame::raise(PyExc_ValueError, "too many values to unpack (expected 2)");
    }
    return {std::move(first), std::move(second)};
}

// The insertion at the anchor line `line`, number `index` of `lines`, whose
// entry has just been appended to `new_lines`, as each operation's
// statement makes it.
void insert(Frame& frame, Insertion insertion, PyObject* lines, PyObject* index, PyObject* line,
            PyObject* new_lines, PyObject* code_to_add) {
    switch (insertion) {
        case Insertion::join_to_anchor: {
            // new_lines[-1] = line.rstrip("\n")
            Ref line_end = text("\n");
            Ref joined = call_method(line, "rstrip"_name, line_end.get());
            check(PyList_SetItem(new_lines, PyList_GET_SIZE(new_lines) - 1, joined.release()));
            break;
        }
        case Insertion::after_one: {
            // if i + 1 < len(lines): new_lines.append(lines[i + 1])
            Ref next = add(index, 1);
            Ref len = frame.global("len"_name);
            Ref count = frame::call(len.get(), lines);
            if (frame::compare(next.get(), count.get(), Py_LT)) {
                Ref next_index = add(index, 1);
                append(new_lines, Ref::steal(PyObject_GetItem(lines, next_index.get())).get());
            }
            break;
        }
        case Insertion::after_three: {
            // for k in range(i + 1, min(i + 4, len(lines))): new_lines.append(lines[k])
            //
            // The three lines are copied when they are there. With only one or
            // two lines after the anchor those are copied, the same rule by
            // which add_code_after_two_lines copies its one line when there is
            // one and an anchor on the last line copies nothing: the result
            // always reads anchor, the lines that follow it, the block, the
            // same lines again.
            Ref range = frame.global("range"_name);
            Ref from = add(index, 1);
            Ref min = frame.global("min"_name);
            Ref past = add(index, 4);
            Ref len = frame.global("len"_name);
            Ref count = frame::call(len.get(), lines);
            Ref end = frame::call(min.get(), past.get(), count.get());
            Ref ks = frame::call(range.get(), from.get(), end.get());
            Ref iterator = Ref::steal(PyObject_GetIter(ks.get()));
            while (Ref k = Ref::steal_or_empty(PyIter_Next(iterator.get())))
                append(new_lines, Ref::steal(PyObject_GetItem(lines, k.get())).get());
            break;
        }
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
        refuse_unless_regular_file(path.get());
        Ref lines = read_file_lines(frame, path.get(), at);

        Ref new_lines = Ref::steal(PyList_New(0));
        bool found = false;
        // for i, line in enumerate(lines):
        frame.line = at.walk;
        Ref enumerate = frame.global("enumerate"_name);
        Ref pairs = frame::call(enumerate.get(), lines.get());
        Ref iterator = Ref::steal(PyObject_GetIter(pairs.get()));
        while (Ref pair = Ref::steal_or_empty(PyIter_Next(iterator.get()))) {
            auto [index, line] = unpack_two(pair.get());
            append(new_lines.get(), line.get());
            frame.line = at.match;
            const bool is_anchor = check(PySequence_Contains(line.get(), target_line)) == 1;
            if (is_anchor && !found) {
                frame.line = at.insert_block;
                insert(frame, insertion, lines.get(), index.get(), line.get(), new_lines.get(), code_to_add);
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
