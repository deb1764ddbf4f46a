#include "file_replacement.hpp"

#include <new>
#include <utility>

// Every file system step goes through the interpreter's os module, so the
// same code serves POSIX and Windows: where os lacks a call (chown,
// O_NONBLOCK on Windows), the step it serves has nothing to do.
namespace panelgraft {
namespace {

using frame::attribute;
using frame::call;
using frame::integer;
using frame::Name;
using frame::text;
using frame::literals::operator""_name;

bool is_os_error(const frame::PyError& error) {
    return PyErr_GivenExceptionMatches(error.exception(), PyExc_OSError) != 0;
}

bool truth(PyObject* value) {
    const int answer = PyObject_IsTrue(value);
    if (answer < 0) frame::throw_error();
    return answer == 1;
}

// object.name, or empty when the object has no such attribute.
Ref optional_attribute(PyObject* object, const Name& name) {
    try {
        return attribute(object, name);
    } catch (frame::PyError& error) {
        if (!PyErr_GivenExceptionMatches(error.exception(), PyExc_AttributeError)) throw;
        return Ref();
    }
}

long long as_number(PyObject* value) {
    const long long number = PyLong_AsLongLong(value);
    if (number == -1 && PyErr_Occurred()) frame::throw_error();
    return number;
}

// A file we may not write is refused as writing it in place would refuse it,
// with the interpreter's own error for `path` (replacing it by a new file
// needs only the folder's permission). The open neither creates nor empties
// the file, and does not wait for a reader should the path be a pipe.
void check_writable(PyObject* os, PyObject* path) {
    Ref flags = attribute(os, "O_WRONLY"_name);
    if (Ref nonblock = optional_attribute(os, "O_NONBLOCK"_name))
        flags = Ref::steal(PyNumber_Or(flags.get(), nonblock.get()));
    Ref descriptor = call(attribute(os, "open"_name).get(), path, flags.get());
    call_method(os, "close"_name, descriptor.get());
}

// What the file at a path is, as far as a replacement must keep it.
struct Identity {
    Ref target;        // the file itself: a link stays a link to the new content
    Ref mode;          // its permission bits, st_mode & 0o7777
    Ref uid, gid;      // its owner and group
    bool replaceable;  // a regular file of one link: a new file can take its place
};

Identity identify(PyObject* os, PyObject* path) {
    Ref text_path = call_method(os, "fsdecode"_name, path);
    Ref os_path = attribute(os, "path"_name);
    Identity identity;
    identity.target = call_method(os_path.get(), "realpath"_name, text_path.get());
    Ref status = call_method(os, "stat"_name, identity.target.get());
    Ref mode = attribute(status.get(), "st_mode"_name);
    Ref mask = integer(07777);
    identity.mode = Ref::steal(PyNumber_And(mode.get(), mask.get()));
    identity.uid = attribute(status.get(), "st_uid"_name);
    identity.gid = attribute(status.get(), "st_gid"_name);
    constexpr long long file_type = 0170000, regular_file = 0100000;
    const bool regular = (as_number(mode.get()) & file_type) == regular_file;
    identity.replaceable = regular && as_number(attribute(status.get(), "st_nlink"_name).get()) == 1;
    return identity;
}

// Removes a file of ours; its failure must not hide the error in flight,
// which the PyError holds out of the interpreter's indicator meanwhile.
void discard(PyObject* os, PyObject* path) {
    try {
        call_method(os, "unlink"_name, path);
    } catch (frame::PyError&) {
    } catch (const std::bad_alloc&) {  // the file stays, the original is safe
    }
}

// The names of the temporary files beside `target`: ".<name>.<random>.tmp"
// in its folder.
struct SiblingNaming {
    Ref folder;
    Ref prefix;
    Ref suffix;
};

SiblingNaming sibling_naming(PyObject* os_path, PyObject* target) {
    Ref parts = call_method(os_path, "split"_name, target);
    Ref folder = Ref::steal(PySequence_GetItem(parts.get(), 0));
    Ref name = Ref::steal(PySequence_GetItem(parts.get(), 1));
    // A short prefix keeps the whole name within the file system's limit.
    Ref name_part = Ref::steal(PySequence_GetSlice(name.get(), 0, 64));
    Ref dot = text(".");
    Ref prefix = concat(concat(dot.get(), name_part.get()).get(), dot.get());
    return {std::move(folder), std::move(prefix), text(".tmp")};
}

// Makes an empty file of a fresh name beside `target` and returns its path,
// created exclusively by the interpreter's tempfile.
Ref make_sibling(PyObject* os, PyObject* target) {
    Ref os_path = attribute(os, "path"_name);
    const SiblingNaming naming = sibling_naming(os_path.get(), target);
    Ref tempfile = import_module("tempfile"_name);
    Ref made = call_method(tempfile.get(), "mkstemp"_name, naming.suffix.get(), naming.prefix.get(),
                           naming.folder.get());
    Ref descriptor = Ref::steal(PySequence_GetItem(made.get(), 0));
    Ref sibling = Ref::steal(PySequence_GetItem(made.get(), 1));
    try {
        call_method(os, "close"_name, descriptor.get());
    } catch (frame::PyError&) {
        discard(os, sibling.get());
        throw;
    }
    return sibling;
}

// The temporary files make_sibling names beside `target`: ".<name>." and
// the eight characters of tempfile's random names, then ".tmp".
constexpr Py_ssize_t random_part = 8;
constexpr const char* random_alphabet = "abcdefghijklmnopqrstuvwxyz0123456789_";

bool is_sibling_name(PyObject* entry, PyObject* prefix, PyObject* suffix) {
    if (!PyUnicode_Check(entry)) return false;
    const Py_ssize_t length = PyUnicode_GetLength(entry);
    const Py_ssize_t head = PyUnicode_GetLength(prefix);
    const Py_ssize_t tail = PyUnicode_GetLength(suffix);
    if (length != head + random_part + tail) return false;
    if (!truth(call_method(entry, "startswith"_name, prefix).get())) return false;
    if (!truth(call_method(entry, "endswith"_name, suffix).get())) return false;
    Ref middle = Ref::steal(PyUnicode_Substring(entry, head, head + random_part));
    Ref alphabet = text(random_alphabet);
    Ref rest = call_method(middle.get(), "strip"_name, alphabet.get());
    return PyUnicode_GetLength(rest.get()) == 0;
}

// Removes what an earlier write of `target` that died (its process killed
// between making its new file and the rename) left beside it: only files of
// make_sibling's own naming, regular, of one link and this user's. A write
// of the same file in another process at this moment loses its new file and
// writes in place instead (replace_through_sibling). Whatever cannot be
// looked at or removed stays: it is no reason to fail the edit.
void remove_leftovers(PyObject* os, PyObject* target) {
    try {
        Ref os_path = attribute(os, "path"_name);
        const SiblingNaming naming = sibling_naming(os_path.get(), target);
        const Ref& folder = naming.folder;
        Ref listed_folder = PyUnicode_GetLength(folder.get()) == 0 ? text(".") : folder;
        Ref entries = call_method(os, "listdir"_name, listed_folder.get());
        Ref geteuid = optional_attribute(os, "geteuid"_name);
        Ref user = geteuid ? call(geteuid.get()) : Ref();
        Ref iterator = Ref::steal(PyObject_GetIter(entries.get()));
        while (Ref entry = Ref::steal_or_empty(PyIter_Next(iterator.get()))) {
            if (!is_sibling_name(entry.get(), naming.prefix.get(), naming.suffix.get())) continue;
            Ref path = call_method(os_path.get(), "join"_name, folder.get(), entry.get());
            try {
                Ref status = call_method(os, "lstat"_name, path.get());
                constexpr long long file_type = 0170000, regular_file = 0100000;
                const bool regular =
                    (as_number(attribute(status.get(), "st_mode"_name).get()) & file_type) == regular_file;
                const bool one_link = as_number(attribute(status.get(), "st_nlink"_name).get()) == 1;
                const bool ours =
                    !user || frame::compare(attribute(status.get(), "st_uid"_name).get(), user.get(), Py_EQ);
                if (regular && one_link && ours) call_method(os, "unlink"_name, path.get());
            } catch (frame::PyError& error) {
                if (!is_os_error(error)) throw;
            }
        }
        if (PyErr_Occurred()) frame::throw_error();
    } catch (frame::PyError& error) {
        if (!is_os_error(error)) throw;
    }
}

// Gives `sibling` the owner and group of the original; false when the system
// refuses (only a privileged process may give a file away).
bool take_owner(PyObject* os, PyObject* sibling, const Identity& original) {
    Ref chown = optional_attribute(os, "chown"_name);
    if (!chown) return true;  // no owners to keep here
    Ref status = call_method(os, "stat"_name, sibling);
    Ref uid = attribute(status.get(), "st_uid"_name);
    Ref gid = attribute(status.get(), "st_gid"_name);
    if (frame::compare(uid.get(), original.uid.get(), Py_EQ) && frame::compare(gid.get(), original.gid.get(), Py_EQ))
        return true;
    try {
        call(chown.get(), sibling, original.uid.get(), original.gid.get());
    } catch (frame::PyError& error) {
        if (!is_os_error(error)) throw;
        return false;
    }
    return true;
}

// The new content through a new file that replaces the original once
// complete. False, with nothing left behind, where the original cannot be
// replaced keeping what it is: the folder refuses a new file, the owner
// cannot be given, or the system refuses the rename (on Windows, while
// another process holds the file open).
bool replace_through_sibling(PyObject* open, PyObject* os, const Identity& original, PyObject* lines) {
    Ref sibling;
    try {
        sibling = make_sibling(os, original.target.get());
    } catch (frame::PyError& error) {
        if (!is_os_error(error)) throw;
        return false;
    }
    try {
        Ref write_mode = text("w");
        Ref file = call(open, sibling.get(), write_mode.get());
        closing(file.get(), [&] {
            call_method(file.get(), "writelines"_name, lines);
            call_method(file.get(), "flush"_name);
            Ref descriptor = call_method(file.get(), "fileno"_name);
            call_method(os, "fsync"_name, descriptor.get());
            return Ref();
        });
        // The owner first: giving a file away may clear its set-id bits.
        if (!take_owner(os, sibling.get(), original)) {
            discard(os, sibling.get());
            return false;
        }
        call_method(os, "chmod"_name, sibling.get(), original.mode.get());
        try {
            call_method(os, "replace"_name, sibling.get(), original.target.get());
        } catch (frame::PyError& error) {
            if (!is_os_error(error)) throw;
            discard(os, sibling.get());
            return false;
        }
    } catch (frame::PyError&) {
        discard(os, sibling.get());
        throw;
    }
    return true;
}

// The bytes that open(path, "w") would write for `lines`: the same default
// encoding and newline translation, in memory.
Ref encoded(PyObject* lines) {
    Ref io = import_module("io"_name);
    Ref buffer = call_method(io.get(), "BytesIO"_name);
    Ref writer = call_method(io.get(), "TextIOWrapper"_name, buffer.get());
    call_method(writer.get(), "writelines"_name, lines);
    call_method(writer.get(), "flush"_name);
    Ref content = call_method(buffer.get(), "getvalue"_name);
    // Let go of the buffer without closing it under the writer's feet.
    call_method(writer.get(), "detach"_name);
    return content;
}

// Writes `content` over the file from its start and cuts it there, down to
// the disk. The file is cut only once all of it is written, so that it is
// never shorter than what was written so far.
void overwrite(PyObject* os, PyObject* file, PyObject* content) {
    Ref start = integer(0);
    call_method(file, "seek"_name, start.get());
    Ref view = Ref::steal(PyMemoryView_FromObject(content));
    const Py_ssize_t size = PyObject_Length(view.get());
    if (size < 0) frame::throw_error();
    Py_ssize_t done = 0;
    while (done < size) {
        Ref rest = Ref::steal(PySequence_GetSlice(view.get(), done, size));
        Ref written = call_method(file, "write"_name, rest.get());
        const Py_ssize_t count = written.get() == Py_None ? 0 : PyLong_AsSsize_t(written.get());
        if (count == -1 && PyErr_Occurred()) frame::throw_error();
        if (count <= 0) frame::raise(PyExc_OSError, "the file took no more bytes");
        done += count;
    }
    call_method(file, "truncate"_name);
    Ref descriptor = call_method(file, "fileno"_name);
    call_method(os, "fsync"_name, descriptor.get());
}

// The new content in place of the old, in the file itself: its links, owner
// and everything else about it stay. The content is complete before the file
// is touched; should writing it fail, the original content goes back.
void write_in_place(PyObject* open, PyObject* os, PyObject* path, PyObject* lines) {
    Ref content = encoded(lines);
    Ref mode = text("r+b");
    Ref unbuffered = integer(0);
    Ref file = frame::call_with_keyword(open, "buffering"_name, unbuffered.get(), path, mode.get());
    closing(file.get(), [&] {
        Ref original = call_method(file.get(), "read"_name);
        try {
            overwrite(os, file.get(), content.get());
        } catch (frame::PyError&) {
            try {
                overwrite(os, file.get(), original.get());
            } catch (frame::PyError&) {  // the write's own error is the one to report
            }
            throw;
        }
        return Ref();
    });
}

}  // namespace

void refuse_unless_regular_file(PyObject* path) {
    Ref os = import_module("os"_name);
    Ref status;
    try {
        status = call_method(os.get(), "stat"_name, path);
    } catch (frame::PyError& error) {
        if (!is_os_error(error)) throw;
        return;  // missing, or not to be looked at: the open's own error tells
    }
    constexpr long long file_type = 0170000, regular_file = 0100000, folder = 0040000;
    const long long type = as_number(attribute(status.get(), "st_mode"_name).get()) & file_type;
    // A folder is left to open(), whose own error names it.
    if (type == regular_file || type == folder) return;
    Ref errno_module = import_module("errno"_name);
    Ref number = attribute(errno_module.get(), "EINVAL"_name);
    Ref why = text("Not a regular file");
    Ref error = call(PyExc_OSError, number.get(), why.get(), path);
    PyErr_SetObject(PyExc_OSError, error.get());
    frame::throw_error();
}

void replace_file_content(PyObject* open, PyObject* path, PyObject* lines) {
    Ref os = import_module("os"_name);
    check_writable(os.get(), path);
    const Identity original = identify(os.get(), path);
    remove_leftovers(os.get(), original.target.get());
    if (original.replaceable && replace_through_sibling(open, os.get(), original, lines)) return;
    write_in_place(open, os.get(), path, lines);
}

}  // namespace panelgraft
