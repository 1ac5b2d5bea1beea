#!/bin/sh
# A classic round in a window, as a player sees it: the phone's window comes
# on the screen at the game's portrait size with the portrait launch image
# (never first landscape at the default size); started at the round, the
# standing player is hit by a saw and the game-over screen slides in over the
# round; a screenshot of the X screen, taken once the options have slid in,
# shows the screen's yellow labels with the play panel gone, and a
# window-close event ends the run with status 0.
# Usage: gameover_windowed_run.sh ZENTRIK GAME_DATA
set -u
zentrik=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fb" "$work/save"

# The fixed clock and the bus log: the round advances by frames, and the
# session waits for the frame 120 after the fall (event 14) as the log shows
# it (the saws bouncing on under the screen keep logging), however slowly a
# busy machine draws them.
cat >"$work/session.sh" <<SESSION
#!/bin/sh
# A watcher, ready before the program starts, notes the window's size and
# the launch image drawn last when the window first came on the screen.
python3 "$here/x11_window.py" shown Zentrik "$work/out" "ES2 rendering " >"$work/shown" 2>&1 &
watcher=\$!
tries=0
until grep -q watching "$work/shown"; do
    tries=\$((tries + 1)); [ \$tries -gt 300 ] && { echo "the window watcher did not start"; exit 3; }
    sleep 0.2
done
SDL_AUDIODRIVER=dummy ZENTRIK_TARGET=phone ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_START_STATE="GamePlayState 0" ZENTRIK_FIXED_CLOCK=1 \
ZENTRIK_BUS_LOG=1 "$zentrik" -noaudio -game "$game" >"$work/out" 2>&1 &
pid=\$!
wait \$watcher || { echo "the window watcher failed: \$(cat "$work/shown")"; kill \$pid; exit 3; }
tries=0
until python3 "$here/x11_window.py" find "Zentrik"; do
    tries=\$((tries + 1)); [ \$tries -gt 450 ] && { echo "no window"; kill \$pid; exit 3; }
    sleep 0.2
done
tries=0
while :; do
    fall=\$(sed -n 's/^bus: frame \([0-9]*\) event 14 .*/\1/p' "$work/out" | head -n 1)
    last=\$(sed -n 's/^bus: frame \([0-9]*\) event .*/\1/p' "$work/out" | tail -n 1)
    [ -n "\$fall" ] && [ "\$last" -ge \$((fall + 120)) ] && break
    tries=\$((tries + 1)); [ \$tries -gt 600 ] && { echo "no game-over screen"; kill \$pid; exit 3; }
    sleep 0.2
done
cp "$work/fb/Xvfb_screen0" "$work/screen.xwd"
python3 "$here/x11_window.py" close "Zentrik"
wait \$pid
echo "status \$?" >"$work/status"
SESSION
chmod +x "$work/session.sh"
timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24 -retro -fbdir $work/fb" "$work/session.sh"
if [ "$(cat "$work/status" 2>/dev/null)" != "status 0" ]; then
    echo "the run did not end well: $(cat "$work/status" 2>/dev/null)"; cat "$work/out"; exit 1
fi
if grep -q "running headless" "$work/out"; then echo "no window was opened"; exit 1; fi
grep -q "^size 540 960$" "$work/shown" && grep -q "^line ES2 rendering .*/launchscreen.png$" "$work/shown" ||
    { echo "the window first came on the screen as: $(tr '\n' ';' <"$work/shown")"; exit 1; }

set -- $(python3 - "$work/screen.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[:100])
header, order, bpp, line, width, height = f[0], f[7], f[11], f[12], f[4], f[5]
masks, ncolors = f[14:17], f[19]
def channel(value, mask):
    return (value & mask) >> ((mask & -mask).bit_length() - 1)
yellow = grey = 0
for y in range(height):
    row = header + ncolors * 12 + y * line
    for x in range(width):
        raw = data[row + x * bpp // 8: row + (x + 1) * bpp // 8]
        v = int.from_bytes(raw, "little" if order == 0 else "big")
        r, g, b = (channel(v, m) for m in masks)
        yellow += r > 200 and g > 200 and b < 100
        grey += abs(r - 227) < 4 and abs(g - 227) < 4 and abs(b - 227) < 4
print(yellow, grey)
PY
)
yellow=$1 grey=$2
# The play panel's light grey has slid away; "SCORE", "RANK", the corners
# and "RESTART" show in yellow.
if [ "$grey" -gt 20000 ] || [ "$yellow" -lt 1500 ]; then
    echo "the game-over screen is not in the window ($yellow yellow, $grey panel grey pixels)"; exit 1
fi
echo "game-over windowed run: ok ($yellow yellow, $grey panel grey pixels)"
