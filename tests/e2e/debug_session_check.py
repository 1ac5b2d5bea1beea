#!/usr/bin/env python3
"""Checks the debug session's printed overlay state and its captured frame of
the Audio window: the Debug menu opened the window and its close button
closed it again (the flags words), the mix is stereo, one source plays and
one is paused, and the frame shows both channels' lines in the plot's first
two colours and the paused source's row in yellow.
Usage: debug_session_check.py FRAME.png LOG"""
import re
import sys

import png_rows


def read_png(path):
    """The width, height and RGBA bytes of an 8-bit RGBA PNG as the frame capture writes it."""
    width, height, channels, rows = png_rows.read_png(path)
    if channels != 4:
        raise ValueError("not 8-bit RGBA")
    return width, height, bytes(b"".join(rows))


def main():
    frame, log = sys.argv[1], open(sys.argv[2]).read()
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    flags = dict(re.findall(r"session: flags (0x[0-9a-f]+) collapsed 0x[0-9a-f]+ \(frame (\d+)\)", log)[i][::-1]
                 for i in range(len(re.findall(r"session: flags", log))))
    # Shown, FPS (collapsed under -debug) and Audio from the menu; the close
    # button took Audio's bit away again.
    expect(flags.get("16") == "0x40000012", "flags at frame 16: %s" % flags.get("16"))
    expect(flags.get("30") == "0x40000002", "flags at frame 30: %s" % flags.get("30"))
    expect("collapsed 0x40000002 (frame 16)" in log, "the FPS window collapsed")
    expect(re.search(r"session: mix 0 channels 2 ", log), "a stereo mix")
    expect("session: source snd_probe_low state 1" in log, "the low tone playing")
    expect("session: source snd_probe_high state 2" in log, "the high tone paused")
    found = re.search(r"session: audio window (\d+) (\d+) (\d+) (\d+)", log)
    expect(found, "the Audio window's rectangle")
    if found:
        x0, y0, w, h = map(int, found.groups())
        width, height, rgba = read_png(frame)
        counts = {"ch0": 0, "ch1": 0, "yellow": 0, "white": 0}
        for y in range(max(y0, 0), min(y0 + h, height)):
            for x in range(max(x0, 0), min(x0 + w, width)):
                r, g, b = rgba[(y * width + x) * 4:(y * width + x) * 4 + 3]
                if abs(r - 76) < 24 and abs(g - 114) < 24 and abs(b - 176) < 24:
                    counts["ch0"] += 1
                elif abs(r - 221) < 24 and abs(g - 132) < 24 and abs(b - 82) < 24:
                    counts["ch1"] += 1
                elif r > 200 and g > 200 and b < 60:
                    counts["yellow"] += 1
                elif r > 230 and g > 230 and b > 230:
                    counts["white"] += 1
        # Two lines across a plot some 480 pixels wide; the rows' texts.
        expect(counts["ch0"] > 400, "the first channel's line: %d pixels" % counts["ch0"])
        expect(counts["ch1"] > 400, "the second channel's line: %d pixels" % counts["ch1"])
        expect(counts["yellow"] > 100, "the paused row in yellow: %d pixels" % counts["yellow"])
        expect(counts["white"] > 100, "the playing row in white: %d pixels" % counts["white"])
    for f in failures:
        print("debug session: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
