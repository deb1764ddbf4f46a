"""Files of the stand-in host that another local user must not be able to
steer: private folders, files written whole and moved into place, files
read only when they are regular files and not links, and a lock that keeps
one process per folder.

    make_private_folder(path)   makes the missing folders, readable and
                                writable by the user alone
    folder_problem(path, what)  why a folder is not private (None when it is)
    write_file(path, data)      a temporary file in the same folder, opened
                                O_CREAT|O_EXCL|O_NOFOLLOW, then os.replace:
                                a link at `path` is replaced, never written
                                through
    read_regular_file(path)     the bytes of a regular file, opened
                                O_NOFOLLOW: NotRegularFile for a link, a
                                folder or a device
    append_to_file(path, data)  appends to a regular file (made when
                                missing), opened O_APPEND|O_NOFOLLOW: never
                                through a link
    FolderLock(folder, name)    an exclusive lock file; held until released
                                or until the process ends

On Windows (no O_NOFOLLOW, no owner and mode bits) a link is found by
lstat before the file is opened, and the folder checks are left out.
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


class LockTaken(OSError):
    """The lock is held by another process (`pid`, when it wrote one)."""

    def __init__(self, path, pid):
        super().__init__(errno.EAGAIN, "locked", str(path))
        self.pid = pid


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


def folder_problem(path, what):
    """Why the folder at `path` (followed when it is a link) is not for this
    user alone, in one line; None when it is, or when it does not exist.
    Refused: a folder owned by another user, and one that the group or
    others may write to without the sticky bit (where they could put a link
    or a file of their own in place of one of ours)."""
    if not POSIX:
        return None
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return None
    if not stat.S_ISDIR(info.st_mode):
        return f"{what} {path} is not a folder"
    if info.st_uid != os.geteuid():
        return f"{what} {path} belongs to another user (uid {info.st_uid}): use a folder of your own"
    mode = stat.S_IMODE(info.st_mode)
    if mode & (stat.S_IWGRP | stat.S_IWOTH) and not mode & stat.S_ISVTX:
        return (f"{what} {path} can be written by other users (mode {mode:04o}): "
                f"make it private (chmod go-w {path}) or use another folder")
    return None


def write_file(path, data, mode=0o600):
    """Writes `data` (bytes) to `path` through a new temporary file in the
    same folder, then moves it into place. A link at `path` is replaced by
    the file, its target left alone; a folder at `path` is an error."""
    path = pathlib.Path(path)
    folder = path.parent
    for _ in range(100):
        temporary = folder / f".{path.name}.{secrets.token_hex(6)}.tmp"
        try:
            fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | _NOFOLLOW | _CLOEXEC | _BINARY, mode)
        except FileExistsError:
            continue
        break
    else:
        raise FileExistsError(errno.EEXIST, "no free temporary name", str(folder))
    try:
        with os.fdopen(fd, "wb") as file:
            file.write(data)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
    return path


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
    file (nothing is written then). Returns the path."""
    fd = open_regular_file(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, mode)
    with os.fdopen(fd, "wb") as file:
        file.write(data)
    return pathlib.Path(path)


def file_problem(path, what):
    """Why a host file that is to be appended to cannot be (a link, not a
    regular file, read-only, or refused by the system), in one line; None
    when it can, or when it does not exist yet. The mode bits are read
    too: root may write to a read-only file, but the file's owner said no."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return None
    if stat.S_ISLNK(info.st_mode):
        return f"{what} {path} is a link: the stand-in host writes no file through a link"
    if not stat.S_ISREG(info.st_mode):
        return f"{what} {path} is not a regular file"
    if POSIX and not info.st_mode & stat.S_IWUSR:
        return f"{what} {path} is read-only: make it writable (chmod u+w {path}) or move it away"
    try:
        os.close(open_regular_file(path, os.O_WRONLY | os.O_APPEND))
    except OSError as error:
        return f"{what} {path} cannot be written: {error.strerror or error}"
    return None


def folder_write_problem(path, what):
    """Why no file can be made in the folder at `path` (or, while it does
    not exist, in its nearest existing parent), in one line; None when a
    file can. A read-only mode is refused even for root; a trial file
    finds the rest (a read-only file system, a full quota)."""
    path = pathlib.Path(path)
    existing = path
    while not existing.exists() and existing != existing.parent:
        existing = existing.parent
    if not existing.is_dir():
        return f"{what} {path} is not a folder" if existing == path else f"{existing} is not a folder"
    try:
        info = os.stat(existing)
    except OSError as error:
        return f"{what} {path} cannot be used: {error.strerror or error}"
    if POSIX and not info.st_mode & stat.S_IWUSR:
        return f"{what} {existing} is read-only: make it writable (chmod u+w {existing}) or choose another"
    try:
        trial = write_file(existing / ".write-check", b"")
        os.unlink(trial)
    except OSError as error:
        return f"{what} {existing} cannot be written: {error.strerror or error}"
    return None


class FolderLock:
    """An exclusive lock on `folder/name`, which holds the locking process's
    id. acquire() raises LockTaken while another process holds it; the
    system releases it when the process ends, however it ends."""

    def __init__(self, folder, name):
        self.path = pathlib.Path(folder) / name
        self._fd = None

    def acquire(self):
        fd = os.open(self.path, os.O_RDWR | os.O_CREAT | _NOFOLLOW | _CLOEXEC | _BINARY, 0o600)
        try:
            if not stat.S_ISREG(os.fstat(fd).st_mode):
                raise NotRegularFile(errno.EINVAL, "not a regular file", str(self.path))
            try:
                _lock(fd)
            except OSError as error:
                if error.errno not in (errno.EAGAIN, errno.EACCES, errno.EWOULDBLOCK, errno.EDEADLK):
                    raise
                raise LockTaken(self.path, _pid_in(fd)) from None
            os.ftruncate(fd, _PID_AT)
            os.lseek(fd, _PID_AT, os.SEEK_SET)
            os.write(fd, f"{os.getpid()}\n".encode("ascii"))
        except BaseException:
            os.close(fd)
            raise
        self._fd = fd
        return self

    def release(self):
        if self._fd is not None:
            os.close(self._fd)  # closing the descriptor ends the lock
            self._fd = None

    @property
    def held(self):
        return self._fd is not None


# Windows locks a byte range that the others then cannot read: the process
# id is written past the locked first byte.
_PID_AT = 0 if POSIX else 1


def _lock(fd):
    if POSIX:
        import fcntl

        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    else:
        import msvcrt

        os.lseek(fd, 0, os.SEEK_SET)
        msvcrt.locking(fd, msvcrt.LK_NBLCK, 1)


def _pid_in(fd):
    try:
        os.lseek(fd, _PID_AT, os.SEEK_SET)
        text = os.read(fd, 32).decode("ascii", "replace").strip()
    except OSError:
        return None
    return int(text) if text.isdigit() else None
