#!/bin/sh
# The game in a window with no target setting, under xvfb-run: its desktop
# form. The window opens landscape, titled with the data file's display name
# ("Zentrik", where the runtime's own caption is "Made with Zentrik"); the
# main menu, started at once, is drawn at the window's size with no touch
# buttons and lists a quit entry. F11 and Alt+Enter toggle full screen and
# reach the game as no key (Alt+Enter selects no entry), and with no window
# manager to carry the request out, the frame stays the window's size and
# whole in it, before and after; a window resized by
# the user keeps its size and the frame fills it (no letterbox bars); Escape
# backs out of the credits; the quit entry ends the run with status 0 by
# itself. The window comes on the screen with its first frame, the launch
# image, already drawn: it never stands there black while the game loads.
# Usage: desktop_windowed_run.sh ZENTRIK GAME_DATA
set -u
zentrik=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "$*"
    [ -f "$work/corners" ] && echo "the window's corners on the screen (R G B): $(tr '\n' ',' <"$work/corners")"
    [ -f "$work/out" ] && tail -n 30 "$work/out"
    exit 1
}
mkdir -p "$work/fb" "$work/save" "$work/cap"

# The session waits for what the run shows (a capture written, a log line,
# a bus message), however slowly a busy machine draws; the keys are real X
# key events.
cat >"$work/session.sh" <<SESSION
#!/bin/sh
x="python3 $here/x11_window.py"
# wait_for TEST WHAT: until the shell test TEST passes (60 s at most).
wait_for() {
    tries=0
    until eval "\$1"; do
        tries=\$((tries + 1)); [ \$tries -gt 300 ] && { echo "\$2" >"$work/failed"; kill \$pid; exit 3; }
        sleep 0.2
    done
}
events() { sed -n 's/^bus: frame [0-9]* event \([0-9]*\) .*/\1/p' "$work/out" | grep -E '^(3|26|28|32|33)$' | tr '\n' ' '; }

# A watcher, ready before the program starts, notes whether the launch image
# was drawn when the window first came on the screen.
\$x shown Zentrik "$work/out" "ES2 rendering " >"$work/shown" 2>&1 &
watcher=\$!
wait_for 'grep -q watching "$work/shown"' "the window watcher did not start"
SDL_AUDIODRIVER=dummy ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_FIXED_CLOCK=1 ZENTRIK_START_STATE=MenuState \
ZENTRIK_BUS_LOG=1 ZENTRIK_CAPTURE_DIR="$work/cap" ZENTRIK_CAPTURE_FRAMES=120 \
"$zentrik" -noaudio -game "$game" >"$work/out" 2>&1 &
pid=\$!
wait \$watcher || { cat "$work/shown" >"$work/failed"; kill \$pid; exit 3; }
grep -q "^ES2 rendering .*/launchscreen" "$work/out" || { echo "no launch image was drawn" >"$work/failed"; kill \$pid; exit 3; }
wait_for '[ -f "$work/cap/frame_000120.png" ]' "the menu never reached frame 120"
\$x geometry Zentrik >"$work/geometry"
# Full screen with no window manager to carry the request out: the X window
# keeps its size, and each frame is laid out for that size (the frame is the
# window's size, the picture's dark rim at the window's four corners);
# leaving full screen gives the window back the size it had.
laid_out() {
    wait_for "sed -n '/^Window: \$1/,\\\$p' '$work/out' | grep -q '^Display: '" "no frame laid out after \$2"
    set -- "\$2" \$(cat "$work/geometry")
    [ "\$(\$x geometry Zentrik)" = "\$2 \$3 \$4 \$5" ] ||
        { echo "the window moved or took another size after \$1: \$(\$x geometry Zentrik)" >"$work/failed"; kill \$pid; exit 3; }
    grep "^Display: " "$work/out" | tail -n 1 | grep -q "^Display: \$4 x \$5\$" ||
        { echo "after \$1 the frame is \$(grep "^Display: " "$work/out" | tail -n 1) in a \$4 x \$5 window" >"$work/failed"; kill \$pid; exit 3; }
    wait_for "whole \$2 \$3 \$4 \$5" "after \$1 the picture does not fit the window"
    rm -f "$work/corners"
}
# whole X Y W H: a screen copy shows the rim (no checkerboard green) at the
# four corners of the window's area.
whole() {
    cp "$work/fb/Xvfb_screen0" "$work/screen.xwd"
    \$x pixel "$work/screen.xwd" \$((\$1 + 8)) \$((\$2 + 8)) \$((\$1 + \$3 - 9)) \$((\$2 + 8)) \
        \$((\$1 + 8)) \$((\$2 + \$4 - 9)) \$((\$1 + \$3 - 9)) \$((\$2 + \$4 - 9)) >"$work/corners"
    ! awk '\$2 >= 60 { found = 1 } END { exit !found }' "$work/corners"
}
\$x keys Zentrik F11
laid_out "full screen" F11
\$x keys Zentrik Alt_L+Return
laid_out windowed Alt+Enter
\$x resize Zentrik 800 600
wait_for '\$x geometry Zentrik | grep -q " 800 600\$"' "the window did not take the new size"
# The frame takes the new shape: the screen copy is taken again until it fills
# the window (no black bar at its top).
wait_for 'cp "$work/fb/Xvfb_screen0" "$work/screen.xwd" &&
    set -- \$(\$x geometry Zentrik) &&
    [ "\$(\$x pixel "$work/screen.xwd" \$((\$1 + 400)) \$((\$2 + 30)))" != "0 0 0" ]' "the frame does not fill the resized window"
\$x keys Zentrik Down Down Down Down Down space
wait_for '[ "\$(events)" = "26 26 26 26 26 32 " ]' "the credits did not open: \$(events)"
\$x keys Zentrik Escape
wait_for '[ "\$(events)" = "26 26 26 26 26 32 33 " ]' "Escape did not leave the credits: \$(events)"
# The menu takes keys again once the credits' leaving has run its course.
sleep 1
\$x keys Zentrik Down
wait_for '[ "\$(events)" = "26 26 26 26 26 32 33 26 " ]' "the quit entry was not reached: \$(events)"
\$x keys Zentrik space
wait_for '! kill -0 \$pid 2>/dev/null' "the quit entry did not end the run"
wait \$pid
echo "status \$?" >"$work/status"
SESSION
chmod +x "$work/session.sh"
timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24 -retro -fbdir $work/fb" "$work/session.sh"
[ -f "$work/failed" ] && fail "$(cat "$work/failed")"
[ "$(cat "$work/status" 2>/dev/null)" = "status 0" ] || fail "the run did not end well: $(cat "$work/status" 2>/dev/null)"
grep -q "running headless" "$work/out" && fail "no window was opened"
grep -q "^Window: full screen" "$work/out" || fail "F11 did not make the window full screen"

# The window is landscape and no wider than the screen; the frame is the
# window's size; the menu has none of the touch buttons' red or white.
PYTHONPATH="$here" python3 - "$work/geometry" "$work/cap/frame_000120.png" <<'PY' || exit 1
import sys
from png_rows import read_png
x, y, width, height = map(int, open(sys.argv[1]).read().split())
fw, fh, channels, rows = read_png(sys.argv[2])
stride = fw * channels
red = white = 0
for line in rows:
    for i in range(0, stride, channels):
        pr, pg, pb_ = line[i], line[i + 1], line[i + 2]
        red += abs(pr - 232) < 6 and abs(pg - 112) < 6 and abs(pb_ - 92) < 6
        white += pr > 240 and pg > 240 and pb_ > 240
problems = []
if not (width > height and width <= 1280):
    problems.append("the window is %d x %d, not landscape on the screen" % (width, height))
if (fw, fh) != (width, height):
    problems.append("the frame is %d x %d in a %d x %d window" % (fw, fh, width, height))
# The phone's form draws some 6800 pixels of the jump button's red and
# 14000 of the arrows' white at this menu.
if red > 100 or white > 2000:
    problems.append("touch buttons drawn (%d red, %d white pixels)" % (red, white))
if problems:
    sys.exit("; ".join(problems))
PY
echo "desktop windowed run: ok"
