#!/bin/sh
# The patrol blades (`zentrik_probe_pack --tween-patrol`) in a window under
# xvfb-run: the 200 x 260 window opens, and a few seconds on the bounce and
# the delayed tween are over, their blades at x 20 and 80 of the room (40 and
# 160 in the window), while the patrolling and looping blades are still
# under way between 20 and 80. A window-close event ends the run with status 0.
# Usage: tween_patrol_windowed_run.sh PROBE_PROGRAM PROBE_PACK_TOOL
set -u
program=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/fb"
"$pack" --tween-patrol -o "$work/games/game.ios" >"$work/pack.log" 2>&1 || { echo "pack failed"; cat "$work/pack.log"; exit 1; }

cat >"$work/check.sh" <<'CHECK'
# Passes (status 0) when the screen copy $1 shows the end state; says why not.
screen=$1
# The window sits centred on the screen, at (540, 382). Each blade's row is a
# band 48 pixels high around its y (20, 50, 80, 110 of the room); the middle
# of its light pixels is the blade's, but for the pointer at the screen's
# middle (100, 130 in the window).
middles=$(python3 - "$screen" <<'XWD'
import struct, sys
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header, order, bits, line = fields[0], fields[7], fields[11], fields[12]
masks, ncolors = fields[14:17], fields[19]
out = []
for row in (20, 50, 80, 110):
    xs = []
    for y in range(row * 2 - 24, row * 2 + 24):
        for x in range(200):
            if 90 <= x <= 120 and 124 <= y <= 160:
                continue
            at = header + ncolors * 12 + (382 + y) * line + (540 + x) * bits // 8
            value = int.from_bytes(data[at:at + bits // 8], "little" if order == 0 else "big")
            rgb = [(value & m) >> ((m & -m).bit_length() - 1) for m in masks]
            if sum(rgb) > 300:
                xs.append(x)
    out.append(str((min(xs) + max(xs)) // 2 if xs else -1))
print(" ".join(out))
XWD
)
set -- $middles
patrol=$1 loop=$2 bounce=$3 delayed=$4
if [ "$patrol" -lt 36 ] || [ "$patrol" -gt 164 ] || [ "$loop" -lt 36 ] || [ "$loop" -gt 164 ]; then
    echo "the patrolling and looping blades' middles are at $patrol and $loop, not between 40 and 160"; exit 1
fi
if [ "$bounce" -lt 37 ] || [ "$bounce" -gt 43 ] || [ "$delayed" -lt 157 ] || [ "$delayed" -gt 163 ]; then
    echo "the bounced and delayed blades' middles are at $bounce and $delayed, not 40 and 160"; exit 1
fi
echo "tween patrol windowed run: ok ($middles)"
CHECK
. "$here/windowed_session.sh"
run_windowed "$program" "$work/games/game.ios" "$work" 1280x1024x24 80
sh "$work/check.sh" "$work/screen.xwd" || exit 1
