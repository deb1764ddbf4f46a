"""The one rule for the folders and files the tools write, checked before
any work by every entry point: the main job (its data folder, --report and
--json) and the page server (its data, page, outbox and form data folders,
and the report its driver names).

A folder of the host's is the user's alone: one that another user owns, or
that the group or others may write to without the sticky bit, is refused
(others could put a file or a link of their own in place of one of ours).
In the data folder every entry must be the user's own: a link, a hard link
(a second name of a file that may lie anywhere), a file of another user or
anything but a regular file in the place of a host file is refused, and so
is a link in the place of the outbox. A read-only file is refused by its
mode, even for root, who could write it: its owner said no.

The job's own outputs (--report, --json) follow the same rule for links,
hard links and read-only files; a missing parent folder is made when the
file is written, and its nearest existing folder must take a new file.

Every answer is one line that says what is wrong and how to mend it, or
None. On Windows (no owner and mode bits) the owner and mode tests are left
out.
"""

import os
import pathlib
import stat
import tempfile

from .host_records import BALANCES_FILE, OUTBOX_DIR, RECORDS_FILE, host_owned
from . import safe_files

POSIX = os.name == "posix"


def folder_problem(path, what):
    """Why the folder at `path` (followed when it is a link: the user may
    name their folder by a link) is not for this user alone; None when it
    is, or when it does not exist."""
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


def inner_folder_problem(path, what):
    """folder_problem for a folder inside the data folder (the outbox, the
    page folder), which must not be a link."""
    if os.path.islink(path):
        return f"{what} {path} is a link: the stand-in host writes nothing through a link; remove it"
    return folder_problem(path, what)


def entry_problem(info, path, what):
    """Why the existing entry `info` (an lstat) at `path` cannot be written
    as a file of ours, or None."""
    if stat.S_ISLNK(info.st_mode):
        return f"{what} {path} is a link: the stand-in host writes no file through a link"
    if not stat.S_ISREG(info.st_mode):
        return f"{what} {path} is not a regular file"
    if POSIX and info.st_uid != os.geteuid():
        return f"{what} {path} belongs to another user (uid {info.st_uid}): move it away"
    if info.st_nlink > 1:
        return (f"{what} {path} has {info.st_nlink} names (a hard link): writing it would change the other "
                f"names' file too; move it away")
    if POSIX and not info.st_mode & stat.S_IWUSR:
        return f"{what} {path} is read-only: make it writable (chmod u+w {path}) or move it away"
    return None


def host_file_problem(path, what):
    """Why a host file that is to be appended to cannot be, or None when it
    can (or does not exist yet)."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return None
    problem = entry_problem(info, path, what)
    if problem:
        return problem
    try:
        os.close(safe_files.open_regular_file(path, os.O_WRONLY | os.O_APPEND))
    except OSError as error:
        return f"{what} {path} cannot be written: {error.strerror or error}"
    return None


def folder_write_problem(path, what):
    """Why no file can be made in the folder at `path` (or, while it does
    not exist, in its nearest existing parent), in one line; None when a
    file can. A read-only mode is refused even for root; a trial file finds
    the rest (a read-only file system, a full quota). A broken link on the
    way is refused: the folder would be made where it points."""
    path = pathlib.Path(path)
    existing = path
    while not os.path.exists(existing) and existing != existing.parent:
        if os.path.islink(existing):
            return f"{existing} is a broken link"
        existing = existing.parent
    if not existing.is_dir():
        return f"{what} {path} is a file, not a folder" if existing == path else f"{existing} is a file, not a folder"
    try:
        info = os.stat(existing)
    except OSError as error:
        return f"{what} {path} cannot be used: {error.strerror or error}"
    if POSIX and not info.st_mode & stat.S_IWUSR:
        return (f"{what} {existing} is read-only (mode {stat.S_IMODE(info.st_mode):04o}), so it cannot be written: "
                f"make it writable (chmod u+w {existing}) or choose another")
    try:
        # A name of its own (O_EXCL): two checks of one folder at once must
        # not remove each other's trial file.
        handle, trial = tempfile.mkstemp(prefix=".write-check.", dir=existing)
        os.close(handle)
        os.unlink(trial)
    except OSError as error:
        return f"{what} {existing} cannot be written: {error.strerror or error}"
    return None


def data_folder_problems(data):
    """Every reason the host's files in the data folder `data` could not all
    be written (the folder, records.csv, balances.csv, the outbox), checked
    before anything is played: a run that bets and then finds records.csv
    read-only would leave balances.csv holding a run that records.csv
    lacks."""
    data = pathlib.Path(data)
    outbox = data / OUTBOX_DIR
    problems = [folder_problem(data, "the data folder") or folder_write_problem(data, "the data folder"),
                host_file_problem(data / RECORDS_FILE, "the records file"),
                host_file_problem(data / BALANCES_FILE, "the balances file"),
                inner_folder_problem(outbox, "the outbox")]
    if not problems[-1] and os.path.lexists(outbox):
        problems[-1] = (f"the outbox {outbox} is not a folder" if not outbox.is_dir()
                        else folder_write_problem(outbox, "the outbox"))
    return [problem for problem in problems if problem]


def output_file_problem(label, path, data):
    """Why the job's own file (`label` "--report PATH", "--json PATH", "the
    report PATH") cannot be written at `path`, or None: no folder, no file
    of the host's (links followed), no link, no hard link, a regular file of
    the user's that is not read-only when it exists, in a folder that can
    be written (made when missing)."""
    path = pathlib.Path(path)
    if path.is_dir():
        return f"{label} is a folder; give the file's name"
    owned = host_owned(path, data)
    if owned:
        return f"{label} is {owned}: it would be replaced; give another file"
    try:
        info = os.lstat(path)
    except (FileNotFoundError, NotADirectoryError):
        info = None  # the folder's check says why
    except OSError as error:
        return f"{label} cannot be written: {error.strerror or error}"
    if info is not None:
        if stat.S_ISLNK(info.st_mode):
            return f"{label} is a link: the job writes no file through a link; give another file"
        if not stat.S_ISREG(info.st_mode):
            return f"{label} is not a regular file"
        if info.st_nlink > 1:
            return (f"{label} has {info.st_nlink} names (a hard link): replacing it would leave the others "
                    f"behind; give another file")
        if POSIX and not info.st_mode & stat.S_IWUSR:
            return f"{label} is read-only: make it writable (chmod u+w {path}) or give another file"
    problem = folder_write_problem(path.parent, "the folder")
    if problem:
        return f"{label}: {problem}"
    return None
