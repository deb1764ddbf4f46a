#include "file_replacement.hpp"

namespace panelgraft {
namespace {

using frame::attribute;
using frame::call;
using frame::integer;
using frame::text;

// A file we may not write is refused as writing it in place would refuse it,
// with the interpreter's own error for `path` (replacing it by a new file
// needs only the folder's permission). The open neither creates nor empties
// the file, and does not wait for a reader should the path be a pipe.
void check_writable(PyObject* os, PyObject* path) {
    Ref flags = attribute(os, "O_WRONLY");
    if (PyObject_HasAttrString(os, "O_NONBLOCK")) {
        Ref nonblock = attribute(os, "O_NONBLOCK");
        flags = Ref::steal(PyNumber_Or(flags.get(), nonblock.get()));
    }
    Ref descriptor = call(attribute(os, "open").get(), path, flags.get());
    call_method(os, "close", descriptor.get());
}

// The permission bits of the file at `path` (st_mode & 0o7777).
Ref permission_bits(PyObject* os, PyObject* path) {
    Ref status = call_method(os, "stat", path);
    Ref mode = attribute(status.get(), "st_mode");
    Ref mask = integer(07777);
    return Ref::steal(PyNumber_And(mode.get(), mask.get()));
}

// Makes an empty file of a fresh name beside `target` and returns its path:
// ".<name>.<random>.tmp", created exclusively by the interpreter's tempfile.
Ref make_sibling(PyObject* os, PyObject* target) {
    Ref os_path = attribute(os, "path");
    Ref parts = call_method(os_path.get(), "split", target);
    Ref folder = Ref::steal(PySequence_GetItem(parts.get(), 0));
    Ref name = Ref::steal(PySequence_GetItem(parts.get(), 1));
    // A short prefix keeps the whole name within the file system's limit.
    Ref name_part = Ref::steal(PySequence_GetSlice(name.get(), 0, 64));
    Ref dot = text(".");
    Ref prefix = concat(concat(dot.get(), name_part.get()).get(), dot.get());
    Ref suffix = text(".tmp");

    Ref tempfile = import_module("tempfile");
    Ref made = call_method(tempfile.get(), "mkstemp", suffix.get(), prefix.get(), folder.get());
    Ref descriptor = Ref::steal(PySequence_GetItem(made.get(), 0));
    Ref sibling = Ref::steal(PySequence_GetItem(made.get(), 1));
    try {
        call_method(os, "close", descriptor.get());
    } catch (frame::PyError&) {
        try {
            call_method(os, "unlink", sibling.get());
        } catch (frame::PyError&) {
        }
        throw;
    }
    return sibling;
}

}  // namespace

void replace_file_content(PyObject* open, PyObject* path, PyObject* lines) {
    Ref os = import_module("os");
    check_writable(os.get(), path);
    // The file itself, not a link to it: a link stays a link to the new content.
    Ref text_path = call_method(os.get(), "fsdecode", path);
    Ref os_path = attribute(os.get(), "path");
    Ref target = call_method(os_path.get(), "realpath", text_path.get());
    Ref mode = permission_bits(os.get(), target.get());

    Ref sibling = make_sibling(os.get(), target.get());
    try {
        Ref write_mode = text("w");
        Ref file = call(open, sibling.get(), write_mode.get());
        closing(file.get(), [&] {
            call_method(file.get(), "writelines", lines);
            call_method(file.get(), "flush");
            Ref descriptor = call_method(file.get(), "fileno");
            call_method(os.get(), "fsync", descriptor.get());
            return Ref();
        });
        call_method(os.get(), "chmod", sibling.get(), mode.get());
        call_method(os.get(), "replace", sibling.get(), target.get());
    } catch (frame::PyError&) {
        // The error in flight is held by the PyError, so the clean-up may call
        // into the interpreter; its own failure must not hide that error.
        try {
            call_method(os.get(), "unlink", sibling.get());
        } catch (frame::PyError&) {
        }
        throw;
    }
}

}  // namespace panelgraft
