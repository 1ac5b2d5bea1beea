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
    python3 - "$1" "$2" "$3" <<'PNG'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
x, y = int(sys.argv[2]), int(sys.argv[3])
pos, idat, width = 8, b"", 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour in (2, 6), "8-bit RGB or RGBA only"
        channels = 4 if colour == 6 else 3
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = width * channels
previous = bytearray(stride)
for r in range(y + 1):
    kind, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b, c = previous[i], previous[i - channels] if i >= channels else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    previous = line
print(*previous[x * channels:x * channels + 3])
PNG
}

# The window sits centred on the screen, at (370, 32). Points below the blades
# and beside the character: scenery, walls or backdrop, as one of the two
# headless frames shows them. The check runs on each screen copy until it
# passes (a loaded machine may show the window before its first frame).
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
run_windowed "$program" "$work/games/game.ios" "$work" 1280x1024x24 3
sh "$work/check.sh" "$work/screen.xwd" || exit 1
echo "gallery windowed run: ok"
