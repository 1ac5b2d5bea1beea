#!/bin/sh
# Runs the debug probe under -debug in an offscreen window, clicking through
# the overlay with SDL events (zentrik_debug_session), its two stereo tones
# mixed into the file audio device, and checks what the session printed and
# a captured frame of the Audio window.
# Usage: debug_session_run.sh ZENTRIK_DEBUG_SESSION PROBE_PACK_TOOL
set -u
session=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/frames"
"$pack" --debug-probe -o "$work/games/game.ios" >"$work/pack.out" 2>&1 || { echo "pack failed"; cat "$work/pack.out"; exit 1; }
ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_CAPTURE_DIR="$work/frames" ZENTRIK_CAPTURE_FRAMES=16 \
    ZENTRIK_AUDIO_DEVICE="file:$work/mix.wav,48000,2" \
    timeout 120 "$session" -debug -game "$work/games/game.ios" >"$work/out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "the run ended with status $status"; cat "$work/out"; exit 1
fi
frame=$(ls "$work/frames" | head -n 1)
if [ -z "$frame" ]; then
    echo "no frame was captured"; cat "$work/out"; exit 1
fi
if [ -n "${ZENTRIK_KEEP_FRAMES:-}" ]; then cp "$work/frames/$frame" "$ZENTRIK_KEEP_FRAMES"; fi
python3 "$here/debug_session_check.py" "$work/frames/$frame" "$work/out" || { cat "$work/out"; exit 1; }
