#!/bin/sh
# The game's window destroyed under it (as a session that ends or a window
# manager that fails does), under xvfb-run: the X errors that follow are
# reported and none ends the process; the game ends as on a close, its end
# run to the last (the asset-use record written at the end), with status 0.
# Usage: window_gone_windowed_run.sh ZENTRIK GAME_DATA
set -u
zentrik=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fb" "$work/save" "$work/cap"

cat >"$work/session.sh" <<SESSION
#!/bin/sh
SDL_AUDIODRIVER=dummy ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_FIXED_CLOCK=1 ZENTRIK_START_STATE=MenuState \
ZENTRIK_CAPTURE_DIR="$work/cap" ZENTRIK_CAPTURE_FRAMES=60 ZENTRIK_ASSET_USE="$work/asset-use.txt" \
"$zentrik" -noaudio -game "$game" >"$work/out" 2>&1 &
pid=\$!
# Until the menu has shown frame 60 (90 s at most).
tries=0
until [ -f "$work/cap/frame_000060.png" ]; do
    tries=\$((tries + 1)); [ \$tries -gt 450 ] && { echo "frame 60 was never drawn"; kill \$pid; exit 3; }
    sleep 0.2
done
python3 "$here/x11_window.py" destroy Zentrik
wait \$pid
echo "status \$?" >"$work/status"
SESSION
chmod +x "$work/session.sh"
timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24 -fbdir $work/fb" "$work/session.sh"
fail() {
    echo "$*"
    [ -f "$work/out" ] && tail -n 30 "$work/out"
    exit 1
}
[ "$(cat "$work/status" 2>/dev/null)" = "status 0" ] || fail "the run did not end well: $(cat "$work/status" 2>/dev/null)"
grep -q "running headless" "$work/out" && fail "no window was opened"
grep -q "^X Error of failed request" "$work/out" && fail "Xlib's own handler took an X error"
grep -Eq "^X error: Bad(Drawable|Window) .*resource 0x[0-9a-f]+$" "$work/out" || fail "no X error was reported"
sed -n '/^Window: gone$/,$p' "$work/out" | grep -q "^appWillTerminate!$" || fail "the window's loss did not end the game"
[ -s "$work/asset-use.txt" ] || fail "the game's end did not run to the last"
echo "window gone windowed run: ok"
