"""One writer per folder: the lock that every process writing the host's
files holds on their folder (the main job, single or with --runs; the page
server, and its runs through it), and the page server on the form data
folder.

The lock is an advisory lock (flock; on Windows a locked byte) on the file
.writer.lock in the folder, taken before any work and held for as long as
the process may write there. The kernel releases it when the process ends,
however it ends: a lock file left behind by a process that died is free
again. Under the lock the holder writes into the file its process id and
what it is, so that a second writer can be told whom it met.

A child that writes on its holder's behalf (a page run) is given the held
descriptor: the lock then lasts until both have ended.
"""

import errno
import os
import pathlib
import stat

LOCK_FILE = ".writer.lock"

_NOFOLLOW = getattr(os, "O_NOFOLLOW", 0)
_CLOEXEC = getattr(os, "O_CLOEXEC", 0)
_BINARY = getattr(os, "O_BINARY", 0)
POSIX = os.name == "posix"
# Windows locks a byte range that the others then cannot read: what the
# holder writes goes past the locked first byte.
_HOLDER_AT = 0 if POSIX else 1
_HOLDER_SIZE = 4096


class FolderTaken(OSError):
    """The folder's lock is held by another process: `pid` and `holder`
    (what it is) as it wrote them, None when it wrote nothing readable."""

    def __init__(self, folder, pid, holder):
        super().__init__(errno.EAGAIN, "held by another writer", str(folder))
        self.folder, self.pid, self.holder = pathlib.Path(folder), pid, holder

    def holder_text(self):
        """'process 1234, the page server', as far as the holder told."""
        what = self.holder or "another process"
        return f"process {self.pid}, {what}" if self.pid else what


class WriterLock:
    """The lock of `folder` for this process, which is `holder` (a few
    words: "the main job", "the page server"). acquire() raises FolderTaken
    while another process holds it, and OSError when the lock file cannot
    be made or opened (a link in its place is never followed)."""

    def __init__(self, folder, holder, name=LOCK_FILE):
        self.folder = pathlib.Path(folder)
        self.path = self.folder / name
        self.holder = " ".join(str(holder).split())
        self._fd = None

    def acquire(self):
        fd = os.open(self.path, os.O_RDWR | os.O_CREAT | _NOFOLLOW | _CLOEXEC | _BINARY, 0o600)
        try:
            info = os.fstat(fd)
            if not stat.S_ISREG(info.st_mode):
                raise OSError(errno.EINVAL, "the lock file is not a regular file", str(self.path))
            if POSIX and info.st_uid != os.geteuid():
                raise OSError(errno.EPERM, f"the lock file belongs to another user (uid {info.st_uid})",
                              str(self.path))
            try:
                _lock(fd)
            except OSError as error:
                if error.errno not in (errno.EAGAIN, errno.EACCES, errno.EWOULDBLOCK, errno.EDEADLK):
                    raise
                pid, holder = _holder_in(fd)
                raise FolderTaken(self.folder, pid, holder) from None
            # Written over the old text, then cut: a reader never meets an
            # empty file while the holder writes.
            text = f"{os.getpid()}\n{self.holder}\n".encode("utf-8", "replace")
            if hasattr(os, "pwrite"):
                os.pwrite(fd, text, _HOLDER_AT)
            else:
                os.lseek(fd, _HOLDER_AT, os.SEEK_SET)
                os.write(fd, text)
            os.ftruncate(fd, _HOLDER_AT + len(text))
        except BaseException:
            os.close(fd)
            raise
        self._fd = fd
        return self

    def release(self):
        if self._fd is not None:
            os.close(self._fd)  # the last descriptor of the lock ends it
            self._fd = None

    @property
    def held(self):
        return self._fd is not None

    def fileno(self):
        """The held descriptor, for a child that writes on this process's
        behalf (subprocess pass_fds)."""
        return self._fd

    def __enter__(self):
        return self.acquire()

    def __exit__(self, *exc):
        self.release()


def refusal(taken, what="the data folder"):
    """The one line that refuses a second writer."""
    return (f"{what} {taken.folder} is in use by {taken.holder_text()}: one process writes there at a time; "
            f"wait for its end or stop it, or give this one another folder (--data-dir)")


def _lock(fd):
    if POSIX:
        import fcntl

        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    else:
        import msvcrt

        os.lseek(fd, 0, os.SEEK_SET)
        msvcrt.locking(fd, msvcrt.LK_NBLCK, 1)


def _holder_in(fd):
    try:
        if hasattr(os, "pread"):
            data = os.pread(fd, _HOLDER_SIZE, _HOLDER_AT)
        else:
            os.lseek(fd, _HOLDER_AT, os.SEEK_SET)
            data = os.read(fd, _HOLDER_SIZE)
    except OSError:
        return None, None
    lines = data.decode("utf-8", "replace").splitlines()
    pid = int(lines[0]) if lines and lines[0].strip().isdigit() else None
    holder = lines[1].strip() if len(lines) > 1 and lines[1].strip() else None
    return pid, holder
