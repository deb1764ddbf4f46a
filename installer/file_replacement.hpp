// Writing a text file's new content without ever leaving it half written,
// and without changing which file it is.
#pragma once

#include "python_calls.hpp"

namespace panelgraft {

// Writes the text entries of `lines`, in order and with nothing between them,
// as the new content of the file at `path` (a str or bytes path), in text
// mode "w" as `open` writes it: the interpreter's default encoding and
// newline translation. A file we may not write is refused as writing it in
// place would refuse it.
//
// Where the file can be replaced keeping what it is (a regular file of one
// link, whose owner and group the new file can take), the content goes to a
// new file in the same folder, which replaces the original only once it is
// completely written; it gets the original's permission bits, owner and
// group. Otherwise (hard links, an owner we cannot give, a folder we may not
// write, a rename the system refuses) the file is overwritten in place, from
// the complete new content encoded beforehand; should that write fail, the
// original content is written back. On any error the original stays as it
// was, nothing is left beside it, and the error propagates.
void replace_file_content(PyObject* open, PyObject* path, PyObject* lines);

}  // namespace panelgraft
