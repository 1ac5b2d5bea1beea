#!/bin/sh
# The gallery (the game's own content, `zentrik_probe_pack --gallery`) in a
# window under xvfb-run: the 540 x 960 window opens and shows the frames the
# headless run captures (points the scenery and the walls cover, which stay
# still but for the scenery's turn to its sudden-death look), and a
# window-close event ends the run with status 0.
# Usage: gallery_windowed_run.sh PROBE_PROGRAM PROBE_PACK_TOOL
set -u
program=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/fb" "$work/frames"
"$pack" --gallery -o "$work/games/game.ios" >"$work/pack.log" 2>&1 || { echo "pack failed"; cat "$work/pack.log"; exit 1; }

# The headless frames to compare with: the scenery before and after it
# turns to its sudden-death look.
ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=210 ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_CAPTURE_DIR="$work/frames" \
    ZENTRIK_CAPTURE_FRAMES=30,200 ZENTRIK_AUDIO_DEVICE=null timeout -k 5 120 "$program" -headless \
    -game "$work/games/game.ios" >"$work/headless.log" 2>&1 || { echo "headless run failed"; cat "$work/headless.log"; exit 1; }

# The R G B of a pixel of an 8-bit RGB or RGBA PNG file: png_pixel FILE X Y.
png_pixel() {
    PYTHONPATH="$here" python3 - "$1" "$2" "$3" <<'PNG'
import sys
from png_rows import read_png
width, height, channels, rows = read_png(sys.argv[1])
x, y = int(sys.argv[2]), int(sys.argv[3])
print(*rows[y][x * channels:x * channels + 3])
PNG
}

# The window sits centred on the screen, at (370, 32). Points below the blades
# and beside the character: scenery, walls or backdrop, as one of the two
# headless frames shows them, in the window's frame 210.
: >"$work/points"
for point in "45 400" "150 480" "450 560" "520 700" "330 800" "45 900" "150 940"; do
    set -- $point
    echo "$1 $2|$(png_pixel "$work/frames/frame_000030.png" "$1" "$2")|$(png_pixel "$work/frames/frame_000200.png" "$1" "$2")" >>"$work/points"
done
cat >"$work/check.sh" <<CHECK
# Passes (status 0) when the screen copy \$1 shows each point as a headless frame does.
screen=\$1
while IFS='|' read -r point early late; do
    set -- \$point
    shown=\$(python3 "$here/x11_window.py" pixel "\$screen" \$((\$1 + 370)) \$((\$2 + 32)))
    if [ "\$shown" != "\$early" ] && [ "\$shown" != "\$late" ]; then
        echo "window pixel (\$1, \$2) is \$shown, the headless frames' \$early and \$late"; exit 1
    fi
done <"$work/points"
CHECK

. "$here/windowed_session.sh"
run_windowed "$program" "$work/games/game.ios" "$work" 1280x1024x24 200
sh "$work/check.sh" "$work/screen.xwd" || exit 1
echo "gallery windowed run: ok"
