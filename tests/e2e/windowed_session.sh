# Sourced by the windowed end-to-end scripts: run_windowed PROGRAM GAME WORK
# SCREEN FRAME runs the program on the data file in a window (the phone's
# form: the window takes the game's size) under xvfb-run
# (a screen of SCREEN, e.g. 1280x1024x24), waits until the program has drawn
# engine frame FRAME and ten more (it captures frame FRAME + 10 to a file
# once that frame is presented: the sign that the frames up to it are on the
# screen),
# copies the X screen to WORK/screen.xwd, closes the window with a
# window-close event and checks that the run ended with status 0 in a window.
# It exits the calling script with status 1 when any of that fails.
# Needs $here, the folder of x11_window.py; WORK must hold an "fb" folder.
run_windowed() {
    _program=$1
    _game=$2
    _work=$3
    _screen=$4
    _frame=$5
    _sign=$(printf "%s/wcap/frame_%06d.png" "$_work" $((_frame + 10)))
    mkdir -p "$_work/wcap"
    # The title: the data file's display name (the packs' and the game's).
    _title=Zentrik
    cat >"$_work/session.sh" <<SESSION
#!/bin/sh
# SDL audio on its dummy driver: the real output path, with no sound server needed.
SDL_AUDIODRIVER=dummy ZENTRIK_TARGET=phone ZENTRIK_SAVE_DIR="$_work/save" \\
    ZENTRIK_CAPTURE_DIR="$_work/wcap" ZENTRIK_CAPTURE_FRAMES=$((_frame + 10)) "$_program" -game "$_game" >"$_work/out" 2>&1 &
pid=\$!
# Until the window is there with the game loaded and has shown some frames (up to 90 s: a busy
# two-core machine takes long to load the gallery's art and music).
tries=0
until python3 "$here/x11_window.py" find "$_title" && grep -q "^Create Window" "$_work/out"; do
    tries=\$((tries + 1)); [ \$tries -gt 450 ] && { echo "no window"; kill \$pid; exit 3; }
    sleep 0.2
done
# Until frame $((_frame + 10)) is drawn (up to 90 s more).
tries=0
until [ -f "$_sign" ]; do
    tries=\$((tries + 1)); [ \$tries -gt 450 ] && { echo "frame $((_frame + 10)) was never drawn"; break; }
    sleep 0.2
done
cp "$_work/fb/Xvfb_screen0" "$_work/screen.xwd"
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
