#!/bin/sh
# Runs the layer-effects probe headless under the fixed clock, captures a
# frame and checks its colours and the order of the effect struct's calls.
# Usage: fx_probe_run.sh ZENTRIK_PROBES PROBE_PACK_TOOL
set -u
zentrik=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/frames"
"$pack" --fx-probe -o "$work/games/game.ios" >"$work/pack.out" 2>&1 || { echo "pack failed"; cat "$work/pack.out"; exit 1; }
ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_CAPTURE_DIR="$work/frames" ZENTRIK_CAPTURE_FRAMES=5 \
    timeout 120 "$zentrik" -headless -game "$work/games/game.ios" >"$work/out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "the run ended with status $status"; cat "$work/out"; exit 1
fi
frame=$(ls "$work/frames" | head -n 1)
if [ -z "$frame" ]; then
    echo "no frame was captured"; cat "$work/out"; exit 1
fi
if [ -n "${ZENTRIK_FX_PROBE_KEEP:-}" ]; then cp "$work/frames/$frame" "$ZENTRIK_FX_PROBE_KEEP"; fi
python3 "$here/fx_probe_check.py" "$work/frames/$frame" "$work/out" || { cat "$work/out"; exit 1; }
