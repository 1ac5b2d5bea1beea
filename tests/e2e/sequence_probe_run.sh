#!/bin/sh
# Runs the sequence probe headless and captures four frames: the sprite
# instance's pixels must show the sprite's frames in its sequence's order
# (red, green, blue, yellow), and the sequence element's tracks must stand
# where the frame puts them: the red box moved 2 pixels a frame, the yellow
# box turned and scaled, the nested sequence's green box, the text, wrapped
# text clipped to its frame, the
# instance track's blue follower until frame 30, a clip mask's subject
# seen only inside its mask, and a scaled nine-slice sprite whose border
# keeps its width, and a nested sequence with an origin whose grouped box
# lines up with its top-level one (the origin taken off once).
# Usage: sequence_probe_run.sh ZENTRIK_PROBES PROBE_PACK_TOOL
set -u
zentrik=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/frames"
"$pack" --sequence-probe -o "$work/games/game.ios" >"$work/pack.out" 2>&1 || { echo "pack failed"; cat "$work/pack.out"; exit 1; }
ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_CAPTURE_DIR="$work/frames" ZENTRIK_CAPTURE_FRAMES=5,14,24,36 \
    timeout 120 "$zentrik" -headless -game "$work/games/game.ios" >"$work/out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "the run ended with status $status"; cat "$work/out"; exit 1
fi
python3 - "$here" "$work/frames" <<'PY' || { cat "$work/out"; exit 1; }
import os
import sys
sys.path.insert(0, sys.argv[1])
from draw_probe_check import read_png

frames = sorted(os.listdir(sys.argv[2]), key=lambda n: int("".join(c for c in n if c.isdigit()) or 0))
if len(frames) != 4:
    sys.exit("expected 4 captured frames, found %d: %s" % (len(frames), frames))
want = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
RED, GREEN, BLUE, YELLOW, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 255, 255)
MAGENTA, ORANGE, CYAN, PURPLE = (255, 0, 255), (255, 128, 0), (0, 255, 255), (128, 0, 255)


def near(a, b):
    return all(abs(x - y) <= 8 for x, y in zip(a, b))


for name, colour in zip(frames, want):
    frame = int("".join(c for c in name if c.isdigit()))
    width, height, rows = read_png(os.path.join(sys.argv[2], name))
    pixel = lambda x, y: tuple(rows[y][4 * x:4 * x + 3])

    def box(colour, x0, y0, x1, y1):
        hits = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if near(pixel(x, y), colour)]
        if not hits:
            return None
        xs, ys = [p[0] for p in hits], [p[1] for p in hits]
        return min(xs), min(ys), max(xs), max(ys)

    def fail(what):
        sys.exit("%s (frame %d): %s" % (name, frame, what))

    if not near(pixel(width // 2, height // 2), colour):
        fail("the sprite's pixel is %s, expected %s" % (pixel(width // 2, height // 2), colour))
    red = box(RED, 0, 0, 140, 60)
    x = 20 + 2 * frame
    if not red or abs(red[0] - x) > 1 or abs(red[1] - 20) > 1 or red[2] - red[0] != 15:
        fail("the moving box is at %s, expected its corner at (%d, 20)" % (red, x))
    yellow = box(YELLOW, 230, 0, 320, 100)
    if not yellow or not 40 <= yellow[2] - yellow[0] <= 50 or not 40 <= yellow[3] - yellow[1] <= 50:
        fail("the turned box spans %s, expected about 45 x 45" % (yellow,))
    green = box(GREEN, 180, 20, 230, 80)
    if not green or abs(green[0] - 200) > 1 or abs(green[1] - 40) > 1:
        fail("the nested sequence's box is at %s, expected (200, 40)" % (green,))
    if not box(WHITE, 20, 140, 120, 220):
        fail("the text track drew nothing")
    if not box(WHITE, 130, 150, 192, 187):
        fail("the wrapped text drew nothing in its frame")
    spill = box(WHITE, 120, 189, 230, 240)
    if spill:
        fail("the wrapped text shows outside its frame at %s" % (spill,))
    blue = box(BLUE, 230, 140, 320, 180)
    if frame < 30 and (not blue or abs(blue[0] - (240 + 2 * frame)) > 1):
        fail("the follower is at %s, expected x %d" % (blue, 240 + 2 * frame))
    if frame >= 30 and blue:
        fail("the follower shows at %s outside its keyframe" % (blue,))
    clipped = box(MAGENTA, 0, 188, 60, 240)
    if not clipped or any(abs(a - b) > 1 for a, b in zip(clipped, (4, 224, 19, 239))):
        fail("the clip mask's subject shows at %s, expected only inside the mask (4, 224)-(19, 239)" % (clipped,))
    mask = box(WHITE, 0, 188, 20, 240) or box(WHITE, 20, 221, 60, 240)
    if mask:
        fail("the clip mask's mask shows at %s" % (mask,))
    framed = box(ORANGE, 40, 56, 124, 136)
    if not framed or any(abs(a - b) > 1 for a, b in zip(framed, (48, 64, 111, 127))):
        fail("the nine-slice sprite spans %s, expected (48, 64)-(111, 127)" % (framed,))
    border = sum(1 for x in range(40, 124) if near(pixel(x, 96), ORANGE))
    if not 6 <= border <= 10:
        fail("the nine-slice sprite's border is %d pixels across, expected 4 on each side" % border)
    plain = box(CYAN, 200, 96, 320, 118)
    grouped = box(PURPLE, 200, 116, 320, 140)
    if not plain or any(abs(a - b) > 1 for a, b in zip(plain, (250, 100, 265, 115))):
        fail("the origin sequence's top-level box spans %s, expected (250, 100)-(265, 115)" % (plain,))
    if not grouped or any(abs(a - b) > 1 for a, b in zip(grouped, (250, 120, 265, 135))):
        fail("the origin sequence's grouped box spans %s, expected (250, 120)-(265, 135)" % (grouped,))
print("sequence probe: frames follow the sequences")
PY
