"""Test ids that are the same in every process: a value's repr without the
address that a plain object's repr shows (the workers of a parallel run
each collect the tests and must name them alike)."""

import re

_ADDRESS = re.compile(r" at 0x[0-9a-fA-F]+")


def value_id(value):
    return _ADDRESS.sub("", repr(value))
