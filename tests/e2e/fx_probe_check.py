#!/usr/bin/env python3
"""Checks a captured frame of the layer-effects probe and the calls its
effect struct logged. Usage: fx_probe_check.py FRAME.png LOG"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_probe_check import read_png  # noqa: E402

# (x, y, (r, g, b), what): the full-target filter took the red out of all.
EXPECTED = [
    (40, 120, (0, 0, 0), "the red layer below, without its red"),
    (140, 120, (0, 0, 255), "the tinted layer over the red one"),
    (190, 120, (0, 0, 255), "the tinted layer over the room colour"),
    (280, 120, (0, 255, 255), "the white room colour, without its red"),
]


def main():
    width, height, rows = read_png(sys.argv[1])
    failures = []
    for x, y, want, what in EXPECTED:
        # The window may be larger than the room: scale the room's point.
        px, py = x * width // 320, y * height // 240
        got = tuple(rows[py][px * 4:px * 4 + 3])
        if any(abs(a - b) > 8 for a, b in zip(got, want)):
            failures.append(f"{what} at ({x}, {y}): {got}, expected {want}")
    calls = [line.split("fxprobe: ", 1)[1].strip() for line in open(sys.argv[2], errors="replace")
             if "fxprobe: " in line]
    frame = ["step", "layer_begin 3", "layer_end 3"]
    if not calls or calls[0] != "room_start" or calls[-1] != "room_end":
        failures.append(f"calls do not run from room_start to room_end: {calls[:3]} ... {calls[-3:]}")
    else:
        # The last step ends the game before its frame is drawn.
        body = calls[1:-1]
        steps = len(body) // 3
        if steps < 4 or body != frame * steps + ["step"]:
            failures.append(f"each frame should log {frame}: {body}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
