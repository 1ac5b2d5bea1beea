#!/bin/sh
# Runs the drawing probe headless, captures its frames and checks one of them
# and what the probe read back with surface_getpixel. Then runs it again in
# one process twice over (-exit names the same game): the second game finds
# no surface left from the first and its first frame is checked the same way.
# Usage: draw_probe_run.sh ZENTRIK_PROBES PROBE_PACK_TOOL
set -u
zentrik=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/frames"
"$pack" --draw-probe -o "$work/games/game.ios" >"$work/pack.out" 2>&1 || { echo "pack failed"; cat "$work/pack.out"; exit 1; }
ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_CAPTURE_DIR="$work/frames" ZENTRIK_CAPTURE_FRAMES=6-8 \
    timeout 120 "$zentrik" -headless -game "$work/games/game.ios" >"$work/out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "the run ended with status $status"; cat "$work/out"; exit 1
fi
frame=$(ls "$work/frames" | head -n 1)
if [ -z "$frame" ]; then
    echo "no frame was captured"; cat "$work/out"; exit 1
fi
python3 "$here/draw_probe_check.py" "$work/frames/$frame" "$work/out" || { cat "$work/out"; exit 1; }

mkdir -p "$work/restart"
ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_CAPTURE_DIR="$work/restart" ZENTRIK_CAPTURE_FRAMES=2 \
    timeout 120 "$zentrik" -headless -game "$work/games/game.ios" -exit "$work/games/game.ios" >"$work/restart.out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "the restarted run ended with status $status"; cat "$work/restart.out"; exit 1
fi
# One line from each game's room start.
exists=$(grep "^drawprobe: surface 0 exists" "$work/restart.out" | tr '\n' ' ')
if [ "$exists" != "drawprobe: surface 0 exists 0 drawprobe: surface 0 exists 0 " ]; then
    echo "surface 0 at the two games' starts: $exists"; cat "$work/restart.out"; exit 1
fi
# Frame 1 is the first game's only frame; frame 2 the second game's first.
if [ ! -f "$work/restart/frame_000002.png" ]; then
    echo "the second game's first frame was not captured"; cat "$work/restart.out"; exit 1
fi
python3 "$here/draw_probe_check.py" "$work/restart/frame_000002.png" "$work/restart.out" || { cat "$work/restart.out"; exit 1; }
