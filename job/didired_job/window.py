"""Whether a single run plays in its statistics window: asked by the job's
entry point (a watched run draws its charts after) and by the job itself."""

import os


def screen_available():
    return os.name == "nt" or bool(os.environ.get("DISPLAY"))


def window_shown(args):
    """Whether a single run plays in its statistics window."""
    return not args.no_window and screen_available()
