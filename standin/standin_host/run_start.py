"""The run's start: the stand-in host behind the page (its page folder, its
token, the form data folder it takes) and the one run at a time it starts
in a child process (standin_host.page_run) and follows to its end."""

import collections
import os
import pathlib
import secrets
import signal
import threading

from . import folder_rules, page_run, safe_files, writer_lock
from .form_rules import FORM_FILE, appdata_folder, validate, write_form_data
from .host_records import OUTBOX_DIR
from .served_page import install_page, page_progressions
from .simulated_table import DEFAULT_CHIPS, DEFAULT_STAKE_LIMIT

HOLDER = "the page server"
# Seconds a run has to stop by itself before its process is ended.
STOP_GRACE = 1.0

FIGURES = ("state", "balance", "spins", "bets", "waited", "streak", "waiting", "outcome", "record", "odds",
           "odds_note", "report", "message")
ENDED = ("finished", "stopped", "failed")


class Run:
    """One run started from the page, played in its child process: its
    settings, its figures as the child tells them, and how it ended. Its
    methods may be called from any thread."""

    def __init__(self, number, settings, seed):
        self.number, self.settings, self.seed = number, settings, seed
        self._lock = threading.Lock()
        self._figures = dict(state="running", balance=settings["balance"], spins=0, bets=0, waited=0, streak=None,
                             waiting=False, outcome=None, record=None, odds=None, odds_note=None, report=None,
                             message=None)
        self.process = None
        self._said = collections.deque(maxlen=5)  # the child's last lines on standard error
        self._ended = threading.Event()
        self._stopping = False

    def begin(self, job, locks=()):
        """Starts the child that plays the run (holding the `locks`, open
        descriptors, with the server), and the threads that listen to it."""
        self.process = page_run.launch(job, locks=locks)
        errors = threading.Thread(target=self._read_errors, name=f"run {self.number} errors", daemon=True)
        errors.start()
        threading.Thread(target=self._follow, args=(errors,), name=f"run {self.number}", daemon=True).start()

    def _follow(self, errors):
        try:
            for line in self.process.stdout:
                figures = page_run.parse_line(line)
                if figures is not None:
                    self.update(**{key: value for key, value in figures.items() if key in FIGURES})
        except (OSError, ValueError):
            pass
        finally:
            returncode = self.process.wait()
            errors.join(5)
            with self._lock:
                if self._figures["state"] not in ENDED:
                    if self._stopping:
                        self._figures.update(state="stopped", waiting=False,
                                             message="the stand-in host stopped the run (its process was ended)")
                    else:
                        self._figures.update(state="failed", waiting=False, message=self._failure(returncode))
            self._ended.set()

    def _read_errors(self):
        try:
            for line in self.process.stderr:
                text = line.decode("utf-8", "replace").strip()
                if text:
                    self._said.append(text)
        except (OSError, ValueError):
            pass

    def _failure(self, returncode):
        if returncode < 0:
            try:
                how = f"was ended by signal {signal.Signals(-returncode).name}"
            except ValueError:
                how = f"was ended by signal {-returncode}"
        else:
            how = f"ended with exit status {returncode}"
        said = f": {self._said[-1]}" if self._said else ""
        return f"the run failed: its process {how} before the run was over{said}"

    def update(self, **figures):
        with self._lock:
            self._figures.update(figures)

    def status(self):
        with self._lock:
            figures = dict(self._figures)
        settings = self.settings
        return dict(figures, run=self.number, seed=self.seed, progression=settings["option"], wait=settings["wait"],
                    base_unit=settings["base_unit"], goal=settings["goal"], max_loss=settings["max_loss"],
                    initial_balance=settings["balance"], busy=self.busy())

    def busy(self):
        return self.process is not None and not self._ended.is_set()

    def stop(self, grace=STOP_GRACE):
        """Asks the run to stop, ends its process when it has not stopped
        within `grace` seconds, and waits for the end."""
        if not self.busy():
            return
        self._stopping = True
        try:
            self.process.stdin.write(b"stop\n")
            self.process.stdin.flush()
        except (OSError, ValueError):
            pass
        if not self._ended.wait(grace):
            try:
                self.process.kill()
            except OSError:
                pass
            self._ended.wait(10)


class Host:
    """The stand-in host behind the page: its page folder, its token and at
    most one run at a time.

    rules, when given, is the rule set that decides what can be played (see
    validate); hooks (page_run.RunHooks, picklable) add the driver's work
    to every run, in the run's process; report_path is what /report
    serves."""

    def __init__(self, page_dir, data_dir, seed=None, hooks=None, report_path=None, stake_limit=None,
                 rules=None, chips=DEFAULT_CHIPS):
        self.page_dir = pathlib.Path(page_dir)
        self.data_dir = pathlib.Path(data_dir)
        self.report_path = pathlib.Path(report_path) if report_path is not None else self.data_dir / "report.html"
        self.seed = seed
        self.hooks = hooks
        self.stake_limit = stake_limit
        self.rules = rules
        self.chips = tuple(chips)
        self.token = secrets.token_urlsafe(32)
        self.progressions = None  # the installed page's menu (install)
        self._lock = threading.Lock()
        self._form_lock = None
        self.data_lock = None  # the data folder's writer_lock.WriterLock, held by the server (_serve)
        self._runs = 0
        self.run = None

    def held_locks(self):
        """The descriptors of the locks a run writes under: it holds them
        too, so that they last while it may write, the server gone or not."""
        return tuple(lock.fileno() for lock in (self.data_lock, self._form_lock)
                     if lock is not None and lock.held)

    def install(self):
        """Installs the page (install_page) and takes the progressions its
        menu offers."""
        install_page(self.page_dir)
        html = safe_files.read_regular_file(self.page_dir / "index.html").decode("utf-8")
        self.progressions = page_progressions(html)

    def start(self, form, balance):
        """Starts a run for a Start request; (HTTP status, answer). A form
        or a host the run cannot be played with is an answer for the page to
        show (status 200, "ok" false), not a failed request; nothing is
        written then."""
        with self._lock:
            if self.run is not None and self.run.busy():
                return 200, {"ok": False, "messages": ["a run is already going: wait for its end, or stop it"]}
            limit = self.stake_limit if self.stake_limit is not None else DEFAULT_STAKE_LIMIT
            settings, problems = validate(form, balance, self.chips, self.rules, limit, self.progressions)
            if problems:
                return 200, {"ok": False, "messages": problems}
            problems = self._form_folder_problems() or self.file_problems()
            if problems:
                return 200, {"ok": False, "messages": problems}
            try:
                # Made private here: the records would make it with the umask's mode.
                safe_files.make_private_folder(self.data_dir / OUTBOX_DIR)
                write_form_data(form)
            except OSError as error:
                return 200, {"ok": False, "messages": [f"could not save the form: {os_error_text(error)}"]}
            self._runs += 1
            run = Run(self._runs, settings, self.seed)
            try:
                run.begin(dict(settings=settings, seed=self.seed, data_dir=str(self.data_dir),
                               stake_limit=self.stake_limit, hooks=self.hooks), self.held_locks())
            except OSError as error:
                return 200, {"ok": False, "messages": [f"could not start the run: {os_error_text(error)}"]}
            self.run = run
            return 200, {"ok": True, "status": run.status()}

    def _form_folder_problems(self):
        """Takes the form data folder for this server at its first start: no
        other server may write form_data.txt while this one may play."""
        if self._form_lock is not None:
            return []
        folder = appdata_folder()
        problem = folder_rules.folder_problem(folder, "the form data folder") or folder_rules.folder_problem(
            folder.parent, "the folder APPDATA")
        if problem:
            return [problem]
        try:
            safe_files.make_private_folder(folder)
            lock = writer_lock.WriterLock(folder, HOLDER)
            if _same_folder(folder, self.data_dir):
                self._form_lock = lock  # the data folder's lock holds it already
                return []
            self._form_lock = lock.acquire()
        except writer_lock.FolderTaken as taken:
            return [f"another page server{_pid_text(taken.pid)} plays with the form data in {folder}: "
                    f"stop it first"]
        except OSError as error:
            return [f"the form data folder {folder} cannot be used: {os_error_text(error)}"]
        return []

    def file_problems(self):
        """Why the run's files could not all be written, checked before
        anything is played: a run that bets and then finds records.csv
        read-only would leave balances.csv holding a run that records.csv
        lacks."""
        problems = folder_rules.data_folder_problems(self.data_dir)
        form_folder = appdata_folder()
        problems.append(folder_rules.folder_write_problem(form_folder, "the form data folder"))
        if (form_folder / FORM_FILE).is_dir():
            problems.append(f"{form_folder / FORM_FILE} is a folder, not the form data file")
        if self.hooks is not None:
            problems += [str(problem) for problem in self.hooks.problems(self)]
        return [problem for problem in problems if problem]

    def status(self):
        run = self.run
        return {"state": "idle", "busy": False} if run is None else run.status()

    def stop(self, grace=STOP_GRACE):
        """Stops a run that is going and waits for its end."""
        run = self.run
        if run is not None:
            run.stop(grace)

    def close(self):
        self.stop()
        if self._form_lock is not None:
            self._form_lock.release()


def _same_folder(one, other):
    try:
        return os.path.samefile(one, other)
    except OSError:
        return False


def _pid_text(pid):
    return f" (process {pid})" if pid else ""


def os_error_text(error):
    """An OSError in a line: its reason and the file it names."""
    where = f": {error.filename}" if getattr(error, "filename", None) else ""
    return f"{error.strerror or error}{where}"

