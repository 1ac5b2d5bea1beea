#!/bin/sh
# Runs the skeleton probe headless twice, captures its frames and checks
# its figures at points its own pose computation gives and its logged
# animation events; both runs must give the same frames.
# Usage: skeleton_probe_run.sh ZENTRIK_PROBES PROBE_PACK_TOOL
set -u
zentrik=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games"
"$pack" --skeleton-probe -o "$work/games/game.ios" >"$work/pack.out" 2>&1 || { echo "pack failed"; cat "$work/pack.out"; exit 1; }
for run in 1 2; do
    mkdir -p "$work/frames$run"
    ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR="$work/save$run" ZENTRIK_CAPTURE_DIR="$work/frames$run" \
        ZENTRIK_CAPTURE_FRAMES=3,9 timeout 120 "$zentrik" -headless -game "$work/games/game.ios" >"$work/out$run" 2>&1
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "run $run ended with status $status"; cat "$work/out$run"; exit 1
    fi
done
python3 "$here/skeleton_probe_check.py" "$work/frames1" "$work/frames2" "$work/out1" || { cat "$work/out1"; exit 1; }
