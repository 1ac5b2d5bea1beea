#!/bin/sh
# The tween blade (`zentrik_probe_pack --tween-blade`, or the blade option
# given, such as --tween-ease) in a window under xvfb-run: the 320 x 120
# window opens, and once the tween's 60 steps are over it shows the blade
# where the headless run leaves it (x 100 of the room, 240 pixels into the
# window); a window-close event ends the run with status 0.
# Usage: tween_windowed_run.sh PROBE_PROGRAM PROBE_PACK_TOOL [BLADE_OPTION]
set -u
program=$1
pack=$2
blade=${3:---tween-blade}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/fb"
"$pack" "$blade" -o "$work/games/game.ios" >"$work/pack.log" 2>&1 || { echo "pack failed"; cat "$work/pack.log"; exit 1; }

cat >"$work/check.sh" <<'CHECK'
# Passes (status 0) when the screen copy $1 shows the end state; says why not.
screen=$1
blade=${2:-}
# The window sits centred on the screen, at (480, 452): the middle of its
# light pixels is the blade's, but for the pointer at the screen's middle
# (160 into the window).
middle=$(python3 - "$screen" <<'XWD'
import struct, sys
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header, order, bits, line = fields[0], fields[7], fields[11], fields[12]
masks, ncolors = fields[14:17], fields[19]
xs = []
for y in range(452, 572):
    for x in range(480, 800):
        at = header + ncolors * 12 + y * line + x * bits // 8
        value = int.from_bytes(data[at:at + bits // 8], "little" if order == 0 else "big")
        rgb = [(value & m) >> ((m & -m).bit_length() - 1) for m in masks]
        if sum(rgb) > 300 and not 150 <= x - 480 <= 170:
            xs.append(x - 480)
print((min(xs) + max(xs)) // 2 if xs else -1)
XWD
)
if [ "$middle" -lt 237 ] || [ "$middle" -gt 243 ]; then
    echo "the blade's middle is at $middle in the window, not 240"; exit 1
fi
echo "tween windowed run ($blade): ok"
CHECK
. "$here/windowed_session.sh"
run_windowed "$program" "$work/games/game.ios" "$work" 1280x1024x24 60
sh "$work/check.sh" "$work/screen.xwd" "$blade" || exit 1
