# Sourced by the windowed end-to-end scripts: run_windowed PROGRAM GAME WORK
# SCREEN SETTLE runs the program on the data file in a window (the phone's
# form: the window takes the game's size) under xvfb-run
# (a screen of SCREEN, e.g. 1280x1024x24), waits for its window and SETTLE
# more seconds, copies the X screen to WORK/screen.xwd, closes the window with
# a window-close event and checks that the run ended with status 0 in a
# window. It exits the calling script with status 1 when any of that fails.
# Where WORK holds a check.sh (a script that takes a screen copy and exits 0
# when it shows what the test waits for), the copy is taken again each second
# until the check passes or 60 more seconds are over: a loaded machine draws
# fewer frames in the settle time.
# Needs $here, the folder of x11_window.py; WORK must hold an "fb" folder.
run_windowed() {
    _program=$1
    _game=$2
    _work=$3
    _screen=$4
    _settle=$5
    # The title: the data file's display name (the packs' and the game's).
    _title=Zentrik
    cat >"$_work/session.sh" <<SESSION
#!/bin/sh
# SDL audio on its dummy driver: the real output path, with no sound server needed.
SDL_AUDIODRIVER=dummy ZENTRIK_TARGET=phone ZENTRIK_SAVE_DIR="$_work/save" "$_program" -game "$_game" >"$_work/out" 2>&1 &
pid=\$!
# Until the window is there with the game loaded and has shown some frames (up to 90 s: a busy
# two-core machine takes long to load the gallery's art and music).
tries=0
until python3 "$here/x11_window.py" find "$_title" && grep -q "^Create Window" "$_work/out"; do
    tries=\$((tries + 1)); [ \$tries -gt 450 ] && { echo "no window"; kill \$pid; exit 3; }
    sleep 0.2
done
sleep $_settle
cp "$_work/fb/Xvfb_screen0" "$_work/screen.xwd"
if [ -f "$_work/check.sh" ]; then
    waited=0
    until sh "$_work/check.sh" "$_work/screen.xwd" >/dev/null 2>&1 || [ \$waited -ge 60 ]; do
        sleep 1; waited=\$((waited + 1))
        cp "$_work/fb/Xvfb_screen0" "$_work/screen.xwd"
    done
fi
python3 "$here/x11_window.py" close "$_title"
wait \$pid
echo "status \$?" >"$_work/status"
SESSION
    chmod +x "$_work/session.sh"
    timeout 240 xvfb-run -a -s "-screen 0 $_screen -retro -fbdir $_work/fb" "$_work/session.sh"
    if [ ! -f "$_work/status" ]; then
        echo "the session did not finish"; cat "$_work/out" 2>/dev/null; exit 1
    fi
    if [ "$(cat "$_work/status")" != "status 0" ]; then
        echo "the run ended with $(cat "$_work/status")"; cat "$_work/out"; exit 1
    fi
    if grep -q "running headless" "$_work/out"; then
        echo "no window was opened"; cat "$_work/out"; exit 1
    fi
}
