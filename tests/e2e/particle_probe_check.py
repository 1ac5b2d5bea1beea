#!/usr/bin/env python3
"""Checks the particle probe's captured frames at sampled points, and that two
runs captured the same frames and logged the same particle counts.
Usage: particle_probe_check.py FRAMES1 FRAMES2 LOG1 LOG2"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_probe_check import read_png  # noqa: E402


def main():
    dirs, logs = sys.argv[1:3], sys.argv[3:5]
    names = sorted(os.listdir(dirs[0]))
    failures = []
    if len(names) != 2 or names != sorted(os.listdir(dirs[1])):
        print(f"expected two frames in each run, got {names} and {sorted(os.listdir(dirs[1]))}")
        return 1
    for name in names:
        if open(os.path.join(dirs[0], name), "rb").read() != open(os.path.join(dirs[1], name), "rb").read():
            failures.append(f"frame {name} differs between the runs")
    counts = [re.findall(r"particleprobe: .*", open(log).read()) for log in logs]
    if not counts[0] or counts[0] != counts[1]:
        failures.append("the logged counts differ between the runs or are missing")
    steps = {int(m.group(1)): m for m in (re.match(r"particleprobe: step (\d+) asset (\d+) shapes (\d+) local (\d+)", c)
                                          for c in counts[0]) if m}
    # End Step runs before the step's particle update: the burst of the third
    # update shows at step 4, the stream's emissions of updates 5 and 10 at
    # steps 6 and 11.
    for step, asset in ((3, 0), (4, 1), (5, 1), (6, 2), (10, 2), (11, 3), (12, 3)):
        got = int(steps[step].group(2)) if step in steps else None
        if got != asset:
            failures.append(f"asset system particles after step {step}: got {got}, want {asset}")
    if 12 in steps and (steps[12].group(3), steps[12].group(4)) != ("4", "1"):
        failures.append(f"script systems' counts at step 12: {steps[12].group(3)}, {steps[12].group(4)}")

    frames = [read_png(os.path.join(dirs[0], name)) for name in names]
    width, height, _ = frames[0]
    sx, sy = width / 320, height / 240

    def at(frame, x, y):  # 0xBBGGRR
        rows = frame[2]
        px, py = int(x * sx), int(y * sy)
        r, g, b = rows[py][px * 4:px * 4 + 3]
        return b << 16 | g << 8 | r

    def near(a, b, tolerance=24):
        return all(abs(((a >> s) & 255) - ((b >> s) & 255)) <= tolerance for s in (0, 8, 16))

    red, lime, blue, yellow = 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF
    fuchsia, orange, magenta, black = 0xFF00FF, 0x40A0FF, 0xFF00FF, 0x000000
    samples = [
        ("blue shape particle", 40, 40, blue),
        ("additive red alone", 95, 40, red),
        ("additive red over lime", 105, 40, yellow),
        ("additive lime alone", 115, 40, lime),
        ("local system moved down", 40, 180, fuchsia),
        ("global-space system where it was made", 40, 120, orange),
        ("nothing where the local particle was made", 40, 150, black),
        ("delayed burst of the asset layer", 120, 120, red),
        ("stream of the asset layer", 200, 120, lime),
        ("star effect drawn with the embedded image", 260, 120, magenta),
        ("background", 300, 20, black),
    ]
    for frame in frames:
        for what, x, y, want in samples:
            got = at(frame, x, y)
            if not near(got, want):
                failures.append(f"{what} at {x},{y}: got {got:#08x}, want {want:#08x}")
    sprite = [at(frame, 160, 40) for frame in frames]
    if sprite[0] == sprite[1] or not all(near(c, 0xFFFFFF) or near(c, 0xFFFF00) for c in sprite):
        failures.append(f"the sprite particle does not step through its two frames: {[hex(c) for c in sprite]}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
