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
//
// Files that an earlier write of the same file left beside it when its
// process died (its temporary files, by their own naming only) are removed
// first.
void replace_file_content(PyObject* open, PyObject* path, PyObject* lines);

// Refuses at once, with an OSError naming `path`, a page file that is not a
// regular file (a FIFO, a device, a socket: reading it could wait for ever);
// links are followed. A folder, a missing file and one that cannot be
// looked at are left to the open that follows, whose own error names them.
void refuse_unless_regular_file(PyObject* path);

}  // namespace panelgraft
