#!/usr/bin/env python3
"""Checks the skeleton probe's captured frames (frames 3 and 9) at points its
own pose computation gives, that two runs captured the same frames, and the
posed figure's logged animation update (58) and animation event (59) events.
Usage: skeleton_probe_check.py FRAMES1 FRAMES2 LOG"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_probe_check import read_png  # noqa: E402

# The fixture (docs/skeleton-formats.md, tools/pack/Pack_Skeleton.cpp), y-up
# data drawn y-down: the arm's bone stands 20 above the figure's origin and
# its region runs 0..20 along the bone; swing turns it 0 -> 90 degrees over
# 0.5 s; image_index counts frames at the game's 60 a second.
GREY, BLUE, ORANGE, YELLOW, LIME = 0x404040, 0xFF8040, 0x0080FF, 0x00FFFF, 0x00FF00


def arm_point(x, y, angle, along=10.0):
    """A point on the arm `along` pixels from its bone, turned by `angle`."""
    t = math.radians(angle)
    return round(x + along * math.cos(t)), round(y - 20 - along * math.sin(t))


# Image index 15 (0.25 s) passes "breath", 30 (0.5 s, from step 5) "step"
# with its own integer; each 59 runs before that step's 58. The script
# destroys event_data in 59 and makes a map that takes its index: event_data
# reads -1 after, and the script's map lives on.
AFTER = "skeletonprobe: after 59 event_data=ref ds_map -1 script map kept=1"
EVENTS = (["skeletonprobe: 59 step 1 name=breath track=0 integer=0 float=0 string=", "skeletonprobe: 58 step 1", AFTER]
          + [f"skeletonprobe: 58 step {n}" for n in (2, 3, 4)]
          + ["skeletonprobe: 59 step 5 name=step track=0 integer=7 float=0.50 string=left", "skeletonprobe: 58 step 5",
             AFTER]
          + [f"skeletonprobe: 58 step {n}" for n in range(6, 12)])


def check_events(log):
    lines = [line.strip() for line in open(log, encoding="utf-8", errors="replace")]
    seen = [line for line in lines if line.startswith(("skeletonprobe: 5", "skeletonprobe: after"))]
    if seen == EVENTS:
        return []
    return ["events 58 and 59 logged:"] + seen + ["wanted:"] + EVENTS


def main():
    dirs = sys.argv[1:3]
    failures = check_events(sys.argv[3])
    names = sorted(os.listdir(dirs[0]))
    if names != ["frame_000003.png", "frame_000009.png"] or names != sorted(os.listdir(dirs[1])):
        print(f"expected frames 3 and 9 in each run, got {names} and {sorted(os.listdir(dirs[1]))}")
        return 1
    for name in names:
        if open(os.path.join(dirs[0], name), "rb").read() != open(os.path.join(dirs[1], name), "rb").read():
            failures.append(f"frame {name} differs between the runs")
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

    # The posed figure at (80, 100): frame 15 (0.25 s, 45 degrees), then 30 (90).
    for frame, angle in zip(frames, (45, 90)):
        x, y = arm_point(80, 100, angle)
        if not near(at(frame, x, y), ORANGE):
            failures.append(f"arm at {angle} degrees: {x},{y} is {at(frame, x, y):#08x}")
    x, y = arm_point(80, 100, 0)
    if near(at(frames[1], x, y), ORANGE):
        failures.append("the arm still lies level at frame 9")
    common = [
        ("posed body", 80, 88, BLUE),
        ("glow under the clip's L", 35, 95, YELLOW),
        ("glow under the clip's stem", 35, 85, YELLOW),
        ("glow cut where the clip does not cover", 45, 85, GREY),
        # image_angle 90 turns the triangles a quarter about (200, 100): body
        # left of it, the arm standing up at x 177..183.
        ("turned body", 188, 100, BLUE),
        ("turned arm", 180, 88, ORANGE),
        ("nothing where the unturned arm would be", 212, 80, GREY),
        # Flag (1, 0.5, 1) at alpha 0.5 over grey: (159, 95, 159).
        ("half-transparent pink flag", 120, 190, 0x9F5F9F),
        ("bounds drawn in the draw colour", 72, 190, LIME),
    ]
    for frame, name in zip(frames, names):
        for what, x, y, want in common:
            got = at(frame, x, y)
            if not near(got, want):
                failures.append(f"{name}: {what} at {x},{y}: got {got:#08x}, want {want:#08x}")
        # The additive glow adds the grey when blend modes are enabled (the
        # controller's figure at (240, 200)), not otherwise (the posed one).
        enabled, plain = at(frame, 195, 195), at(frame, 35, 95)
        if not ((enabled >> 16) & 255) >= 0x30 or not ((plain >> 16) & 255) <= 0x10:
            failures.append(f"{name}: glow with blend modes {enabled:#08x}, without {plain:#08x}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
