#!/bin/sh
# Runs the program in a window as a user would, under xvfb-run: the window
# opens and shows the game's frame (a screenshot of the X screen is read), and
# a window-close event ends the run with status 0.
# Usage: windowed_run.sh ZENTRIK PACK_TOOL
set -u
zentrik=$1
pack=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games" "$work/fb"
"$pack" --no-content -o "$work/games/game.ios" >/dev/null 2>&1 || { echo "pack failed"; exit 1; }

. "$here/windowed_session.sh"
run_windowed "$zentrik" "$work/games/game.ios" "$work" 1024x768x24 1
# The 800 x 480 window, centred on the 1024 x 768 screen, shows the cleared
# frame (black); the screen around it keeps the server's root weave (-retro).
for point in "112 144" "512 384" "911 623"; do
    set -- $point
    rgb=$(python3 "$here/x11_window.py" pixel "$work/screen.xwd" "$1" "$2")
    if [ "$rgb" != "0 0 0" ]; then echo "window pixel ($1, $2) is $rgb"; exit 1; fi
done
outside=""
for point in "10 10" "11 10" "10 11" "1000 700" "1001 700"; do
    set -- $point
    outside="$outside$(python3 "$here/x11_window.py" pixel "$work/screen.xwd" "$1" "$2");"
done
case "$outside" in
    *[1-9]*) ;;
    *) echo "the screen outside the window is black too: $outside"; exit 1 ;;
esac
echo "windowed run: ok"
