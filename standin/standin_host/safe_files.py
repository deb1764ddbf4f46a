"""Files of the stand-in host that another local user must not be able to
steer: private folders, files written whole and moved into place, files
read only when they are regular files and not links, and appends that are
whole or not at all. (What may be written where is folder_rules; one writer
per folder is writer_lock.)

    make_private_folder(path)   makes the missing folders, readable and
                                writable by the user alone
    write_file(path, data)      a temporary file in the same folder, opened
                                O_CREAT|O_EXCL|O_NOFOLLOW, then os.replace:
                                a link at `path` is replaced, never written
                                through
    write_new_file(path, data)  the same for a file that must not exist yet
                                (FileExistsError, nothing written)
    read_regular_file(path)     the bytes of a regular file, opened
                                O_NOFOLLOW: NotRegularFile for a link, a
                                folder or a device
    append_to_file(path, data)  appends to a regular file (made when
                                missing), opened O_APPEND|O_NOFOLLOW: never
                                through a link; an append that fails is cut
                                off again, so the file ends where it ended
    cut_file(path, size)        cuts a regular file back to `size` bytes

On Windows (no O_NOFOLLOW) a link is found by lstat before the file is
opened.
"""

import errno
import os
import pathlib
import secrets
import stat

_NOFOLLOW = getattr(os, "O_NOFOLLOW", 0)
_CLOEXEC = getattr(os, "O_CLOEXEC", 0)
_BINARY = getattr(os, "O_BINARY", 0)
POSIX = os.name == "posix"


class NotRegularFile(OSError):
    """A path that is a link, a folder or a device, where a regular file
    was expected."""


def make_private_folder(path):
    """Makes `path` and its missing parents with mode 0700 (the user's
    umask cannot open them to the group). Returns the path."""
    path = pathlib.Path(path)
    missing = []
    for folder in (path, *path.parents):
        if os.path.isdir(folder):
            break
        missing.append(folder)
    for folder in reversed(missing):
        try:
            os.mkdir(folder, 0o700)
        except FileExistsError:
            if not os.path.isdir(folder):
                raise
    return path


def write_file(path, data, mode=0o600, fsync=True):
    """Writes `data` (bytes) to `path` through a new temporary file in the
    same folder, then moves it into place. A link at `path` is replaced by
    the file, its target left alone; a folder at `path` is an error. With
    `fsync` the data is on the disk before the file takes its place."""
    return _through_temporary(path, data, mode, fsync, replace=True)


def write_new_file(path, data, mode=0o600, fsync=False):
    """write_file for a name that must be new: FileExistsError when
    something is at `path` (left alone, nothing written). The caller is the
    folder's one writer (writer_lock), so no other file can take the name
    between the test and the rename."""
    return _through_temporary(path, data, mode, fsync, replace=False)


def temporary_name(path):
    """The name pattern of write_file's temporary files beside `path`."""
    return f".{pathlib.Path(path).name}.{secrets.token_hex(6)}.tmp"


def _through_temporary(path, data, mode, fsync, replace):
    path = pathlib.Path(path)
    folder = path.parent
    for _ in range(100):
        temporary = folder / temporary_name(path)
        try:
            fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | _NOFOLLOW | _CLOEXEC | _BINARY, mode)
        except FileExistsError:
            continue
        break
    else:
        raise FileExistsError(errno.EEXIST, "no free temporary name", str(folder))
    try:
        try:
            _write_all(fd, data)
            if fsync:
                os.fsync(fd)
        finally:
            os.close(fd)
        if not replace and os.path.lexists(path):
            raise FileExistsError(errno.EEXIST, "a file of that name is there", str(path))
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
    return path


def _write_all(fd, data):
    view = memoryview(data)
    while view:
        count = os.write(fd, view)
        if count <= 0:
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        view = view[count:]


def open_regular_file(path, flags=os.O_RDONLY, mode=0o600):
    """An open descriptor of the regular file at `path`; NotRegularFile when
    it is a link or not a regular file, FileNotFoundError when missing.
    With os.O_CREAT in `flags` a missing file is made with `mode`."""
    if not _NOFOLLOW and os.path.islink(path):
        raise NotRegularFile(errno.ELOOP, "a link, not a regular file", str(path))
    try:
        fd = os.open(path, flags | _NOFOLLOW | _CLOEXEC | _BINARY | getattr(os, "O_NONBLOCK", 0), mode)
    except OSError as error:
        # O_NOFOLLOW on a link: ELOOP (Linux), EMLINK (FreeBSD), EFTYPE (NetBSD).
        if error.errno in (errno.ELOOP, errno.EMLINK, getattr(errno, "EFTYPE", -1)):
            raise NotRegularFile(error.errno, "a link, not a regular file", str(path)) from None
        if error.errno == errno.EISDIR:
            raise NotRegularFile(error.errno, "a folder, not a regular file", str(path)) from None
        raise
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            raise NotRegularFile(errno.EINVAL, "not a regular file", str(path))
        if hasattr(os, "set_blocking"):
            os.set_blocking(fd, True)
    except BaseException:
        os.close(fd)
        raise
    return fd


def read_regular_file(path):
    """The bytes of the regular file at `path` (see open_regular_file)."""
    with os.fdopen(open_regular_file(path), "rb") as file:
        return file.read()


def append_to_file(path, data, mode=0o600):
    """Appends `data` (bytes) to the regular file at `path`, made with
    `mode` when missing; NotRegularFile for a link or anything but a regular
    file (nothing is written then). Whole or not at all: an append that
    fails (a full disk, an input/output error, a file too large, a signal)
    is cut off again before the error goes on, so the file ends where it
    ended before. Returns the size the file had before."""
    fd = open_regular_file(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, mode)
    try:
        size = os.fstat(fd).st_size
        try:
            _write_all(fd, data)
        except BaseException:
            try:
                os.ftruncate(fd, size)
            except OSError:
                pass  # the error in flight is the one to tell
            raise
    finally:
        os.close(fd)
    return size


def cut_file(path, size):
    """Cuts the regular file at `path` back to `size` bytes (never through
    a link)."""
    fd = open_regular_file(path, os.O_WRONLY)
    try:
        os.ftruncate(fd, size)
    finally:
        os.close(fd)
