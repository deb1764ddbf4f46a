// Writing a text file's new content without ever leaving it half written.
#pragma once

#include "python_calls.hpp"

namespace panelgraft {

// Writes the text entries of `lines`, in order and with nothing between them,
// as the new content of the file at `path` (a str or bytes path), opening
// with `open` in text mode "w": the interpreter's default encoding and
// newline translation. The content goes to a new file in the same folder,
// which replaces the original only once it is completely written; it gets
// the original's permission bits. On any error the new file is removed, the
// original stays as it was, and the error propagates.
void replace_file_content(PyObject* open, PyObject* path, PyObject* lines);

}  // namespace panelgraft
