"""The simulator's fast rounding against the interpreter's own round(x, 2)."""

import math
import os
import random
import struct
import subprocess

import pytest

from standin_host.project_paths import BUILD_DIR

CHECKER = BUILD_DIR / "round2_check"


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def native_round2(values):
    if not CHECKER.exists():
        pytest.skip(f"{CHECKER} is not built")
    text = "".join(f"{bits(v):016x}\n" for v in values)
    out = subprocess.run([str(CHECKER)], input=text, capture_output=True, text=True, check=True,
                         env={k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}).stdout
    return [from_bits(int(line, 16)) for line in out.split()]


def assert_same_as_python(values):
    mismatches = [(v, r) for v, r in zip(values, native_round2(values)) if bits(r) != bits(round(v, 2))]
    assert not mismatches[:10], [(v, r, round(v, 2)) for v, r in mismatches[:10]]


def neighbours(x, count=2):
    out = [x]
    lo = hi = x
    for _ in range(count):
        lo, hi = math.nextafter(lo, -math.inf), math.nextafter(hi, math.inf)
        out += [lo, hi]
    return out


def test_ties_and_their_neighbours():
    values = []
    for n in range(-20000, 20001):
        values += neighbours(n / 200)          # half-hundredths, the decimal ties
        values += neighbours(n / 8)            # binary values that are exact ties
    for scale in (1e3, 1e6, 1e9, 1e12):
        for n in range(0, 2001):
            values += neighbours(scale + n / 200)
    assert_same_as_python(values)


def test_special_values():
    values = [0.0, -0.0, -0.001, 0.001, -0.004999, 0.005, -0.005, math.inf, -math.inf, math.nan,
              5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308,
              2**52 / 100, math.nextafter(2**52 / 100, 0), 2**52 / 100 + 0.5, 2**53, 1e16 + 2, 1e22, 123456789012.345]
    result = native_round2(values)
    for v, r in zip(values, result):
        expected = round(v, 2)
        if math.isnan(v):
            assert math.isnan(r)
        else:
            assert bits(r) == bits(expected), (v, r, expected)


def test_a_million_random_values_of_every_scale():
    rng = random.Random(20261222)
    values = []
    for _ in range(1_000_000):
        kind = rng.random()
        if kind < 0.4:
            values.append(rng.uniform(-1e4, 1e4))
        elif kind < 0.7:
            values.append(round(rng.uniform(-1e6, 1e6), rng.randint(2, 4)) + rng.choice((0.0, 0.001, 0.005, -0.005)))
        else:
            values.append(from_bits(rng.getrandbits(64)))
    assert_same_as_python([v for v in values if not math.isnan(v)])
