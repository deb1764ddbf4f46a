"""A screen for the window tests, and pictures of what is on it."""

import os
import shutil
import subprocess


def start_xvfb(screen="1024x768x24"):
    """Starts a private Xvfb of that screen (24-bit colour by default) on a
    free display; returns (process, display name), or None when Xvfb is not
    installed or does not start."""
    if shutil.which("Xvfb") is None:
        return None
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                                "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()  # Xvfb writes the display number once it is ready
    if not number:
        process.wait()
        return None
    return process, f":{number}"


def stop_xvfb(process):
    process.terminate()
    process.wait()


class Picture:
    """RGB pixels of a window, as ImageMagick's `import` captured them."""

    def __init__(self, width, height, data):
        self.width, self.height, self._data = width, height, data

    def pixel(self, x, y):
        offset = 3 * (y * self.width + x)
        return tuple(self._data[offset:offset + 3])

    def positions_of(self, colour, tolerance=40, box=None):
        """[(x, y)] of the pixels within `tolerance` per channel of
        `colour` ("#rrggbb"), inside box (left, top, right, bottom) if given."""
        target = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        left, top, right, bottom = box or (0, 0, self.width, self.height)
        return [(x, y) for y in range(max(top, 0), min(bottom, self.height))
                for x in range(max(left, 0), min(right, self.width))
                if all(abs(a - b) <= tolerance for a, b in zip(self.pixel(x, y), target))]


def capture_window(window_id, display):
    """A Picture of one X window (by id) on `display`."""
    ppm = subprocess.run(["import", "-display", display, "-window", str(window_id), "-depth", "8", "ppm:-"],
                         capture_output=True, check=True).stdout
    return _read_ppm(ppm)


def _read_ppm(data):
    """Parses a binary PPM (P6, 8 bits per channel)."""
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maxval != 255:
        raise ValueError(f"not an 8-bit binary PPM: {magic!r}, maxval {maxval}")
    pixels = data[position + 1:position + 1 + 3 * width * height]
    return Picture(width, height, pixels)
