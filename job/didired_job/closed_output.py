"""A closed standard output (`tools/main ... | head -1`) ends the job as
Unix tools end: quietly, with the exit status of SIGPIPE, never a broken
pipe's traceback or error line. The job's standard output is wrapped: the
first write that meets the closed pipe points the descriptor at the null
device (what is still buffered, and the summary, go nowhere) and stops the
job through its interrupt gate, so a run recording its end finishes the
record first. Runs that print nothing while they play (--runs in a pipe)
look after each run whether the reader has gone (check())."""

import os
import select
import signal

# The exit status of a job whose standard output was closed: what a shell
# shows for a process ended by SIGPIPE.
EXIT_OUTPUT_CLOSED = 128 + getattr(signal, "SIGPIPE", 13)


class GuardedOutput:
    """`stream` (the job's sys.stdout), with a closed pipe turned into
    on_closed() once (which may raise to stop the job)."""

    def __init__(self, stream, on_closed):
        self.stream, self._on_closed = stream, on_closed
        self.closed_pipe = False

    def write(self, text):
        try:
            return self.stream.write(text)
        except BrokenPipeError:
            self._closed()
            return len(text)

    def flush(self):
        try:
            self.stream.flush()
        except BrokenPipeError:
            self._closed()

    def check(self):
        """Stops the job when the pipe's reader has gone, before anything
        is written to it (a pipe without a reader polls as an error)."""
        if self.closed_pipe or not hasattr(select, "poll"):
            return
        try:
            poller = select.poll()
            poller.register(self.stream.fileno(), select.POLLOUT)
            events = poller.poll(0)
        except (OSError, ValueError):
            return
        if any(event & select.POLLERR for _, event in events):
            self._closed()

    def _closed(self):
        if self.closed_pipe:
            return
        self.closed_pipe = True
        try:
            null = os.open(os.devnull, os.O_WRONLY)
            os.dup2(null, self.stream.fileno())
            os.close(null)
        except (OSError, ValueError):
            pass
        self._on_closed()

    def __getattr__(self, name):
        return getattr(self.stream, name)
