#!/bin/sh
# Runs the sprite-sequence probe headless and captures four frames along its
# sequence: the instance's pixels must show the sprite's frames in the
# sequence's order (red, green, blue, yellow).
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
for name, colour in zip(frames, want):
    width, height, rows = read_png(os.path.join(sys.argv[2], name))
    x, y = width // 2, height // 2
    pixel = tuple(rows[y][4 * x:4 * x + 3])
    if any(abs(a - b) > 8 for a, b in zip(pixel, colour)):
        sys.exit("%s: the sprite's pixel is %s, expected %s" % (name, pixel, colour))
print("sequence probe: frames follow the sequence")
PY
