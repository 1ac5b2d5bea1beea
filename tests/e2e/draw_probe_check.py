#!/usr/bin/env python3
"""Checks a captured frame of the drawing probe against what the room draws,
and the pixels the probe read back with surface_getpixel against the frame.
Usage: draw_probe_check.py FRAME.png LOG"""
import re
import sys

import png_rows


def read_png(path):
    """The RGBA rows of an 8-bit RGBA PNG as written by the frame capture."""
    width, height, channels, rows = png_rows.read_png(path)
    if channels != 4:
        raise ValueError("not 8-bit RGBA")
    return width, height, rows


def main():
    width, height, rows = read_png(sys.argv[1])
    log = open(sys.argv[2]).read()

    def at(x, y):  # as 0xBBGGRR, the way scripts name colours
        r, g, b = rows[y][x * 4:x * 4 + 3]
        return b << 16 | g << 8 | r

    def run_of(colour, y, x0, x1):  # the longest run of the colour in row y between x0 and x1
        best = cur = 0
        for x in range(x0, x1):
            cur = cur + 1 if at(x, y) == colour else 0
            best = max(best, cur)
        return best

    red, green, blue, yellow, white = 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF
    cyan, orange, magenta = 0xFFFF00, 0x0080FF, 0xFF00FF
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append(f"{what}: got {got:#08x}, want {want:#08x}" if isinstance(got, int) and isinstance(want, int)
                            else f"{what}: got {got}, want {want}")

    # The 320 x 200 application surface sits 20 rows down the 320 x 240
    # window; the views squash the room's 240 rows into its 200.
    expect("frame size", (width, height), (320, 240))
    if not failures:
        expect("window colour in the bar above", at(160, 10), magenta)
        expect("window colour in the bar below", at(160, 230), magenta)
        expect("room colour", at(40, 80), red)
        expect("tiled background", at(4, 26), green)
        expect("tiled background across the view", at(150, 26), green)
        expect("mover drawn by its sprite, centred by the first camera", at(80, 117), blue)
        expect("the second view's surface drawn beside the first: mover", at(240, 117), blue)
        expect("the second view's surface drawn beside the first: background", at(164, 26), green)
        expect("GUI square", at(10, 187), cyan)
        expect("script surface", at(47, 187), orange)
        expect("copied script surface", at(67, 187), orange)
        if run_of(white, 151, 60, 150) < 12:
            failures.append("the instance drawn by its Draw event is missing from row 151")
        if run_of(yellow, 70, 90, 160) < 12:
            failures.append("the sprite element is missing from row 70")
        for x, y in ((20, 40), (80, 117), (100, 151), (130, 70), (150, 100)):
            expect(f"the two views agree at {x},{y}", at(x + 160, y), at(x, y))

    pixels = dict(re.findall(r"drawprobe: (\w+ pixel) (-?\d+)", log))
    expect("surface_getpixel of the copy", int(pixels.get("copy pixel", -1)), orange)
    expect("surface_getpixel of the mover", int(pixels.get("mover pixel", -1)), at(80, 117))
    expect("surface_getpixel of the room colour", int(pixels.get("sky pixel", -1)), at(40, 80))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
