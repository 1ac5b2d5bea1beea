#!/bin/sh
# The blend blade (`zentrik_probe_pack --tween-blend`) in a window under
# xvfb-run: the 400 x 200 window opens, and once the 60 steps are over it
# shows what the headless run leaves: the blade blue, at the path's last
# point (170, 70 of the room, 340, 140 in the window), twice its first size;
# no red is left. A window-close event ends the run with status 0.
# Usage: tween_blend_windowed_run.sh PROBE_PROGRAM PROBE_PACK_TOOL
set -u
program=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/fb"
"$pack" --tween-blend -o "$work/games/game.ios" >"$work/pack.log" 2>&1 || { echo "pack failed"; cat "$work/pack.log"; exit 1; }

cat >"$work/check.sh" <<'CHECK'
# Passes (status 0) when the screen copy $1 shows the end state; says why not.
screen=$1
# The window sits centred on the screen, at (440, 412). The blade's blue
# pixels: the middle and the width of their box, and how many red ones remain.
found=$(python3 - "$screen" <<'XWD'
import struct, sys
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header, order, bits, line = fields[0], fields[7], fields[11], fields[12]
masks, ncolors = fields[14:17], fields[19]
xs, ys, reds = [], [], 0
for y in range(412, 612):
    for x in range(440, 840):
        at = header + ncolors * 12 + y * line + x * bits // 8
        value = int.from_bytes(data[at:at + bits // 8], "little" if order == 0 else "big")
        r, g, b = [(value & m) >> ((m & -m).bit_length() - 1) for m in masks]
        if b > r + 60 and b > g + 60:
            xs.append(x - 440)
            ys.append(y - 412)
        if r > b + 60 and r > g + 60:
            reds += 1
if not xs:
    print("-1 -1 0 0")
else:
    print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2, max(xs) - min(xs) + 1, reds)
XWD
)
set -- $found
if [ "$1" -lt 336 ] || [ "$1" -gt 344 ] || [ "$2" -lt 136 ] || [ "$2" -gt 144 ]; then
    echo "the blue blade's middle is at ($1, $2) in the window, not (340, 140)"; exit 1
fi
if [ "$3" -lt 40 ] || [ "$4" -gt 0 ]; then
    echo "the blade is $3 pixels wide with $4 red pixels: not the doubled blue blade"; exit 1
fi
echo "tween blend windowed run: ok (middle $1, $2; $3 pixels wide)"
CHECK
. "$here/windowed_session.sh"
run_windowed "$program" "$work/games/game.ios" "$work" 1280x1024x24 60
sh "$work/check.sh" "$work/screen.xwd" || exit 1
