#!/bin/sh
# An ad break in a window with sound (SDL's disk audio driver), with a
# network: the debug console standing for a minute of rounds and a round
# scoring 12 (as the ad-break journey types it) and ending the round, then
# "restart" opens the ad break and "select" brings the house banner. A
# screenshot of the X screen once the banner is in shows it over the whole
# window with its close button; a tap on the button ends the break and the
# next round starts. The audio written holds a silent stretch while the
# banner is up, with sound before and after it.
# Usage: adbreak_windowed_run.sh ZENTRIK GAME_DATA ZENTRIK_INPUT
set -u
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
zentrik=$(absolute "$1")
game=$(absolute "$2")
input=$(absolute "$3")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
title="Zentrik"
fail() { echo "$*"; exit 1; }
mkdir -p "$work/fb" "$work/save" "$work/cap"

# The debug console (which takes keys under -debug) stands for a minute of
# rounds and a round scoring 12, then ends the round at once: with the music playing in real time the saws
# come differently from run to run, so the death is not left to them. Each
# line is typed a key every two frames and edits the one before, which the
# console offers again. Then the restart, the option and, well after the
# banner is in, a tap on its close button.
python3 - >"$work/input.txt" <<'PY'
lines = []
def console(frame, keys):
    lines.append("%d type `" % frame)
    for key in keys:
        frame += 2
        lines.append("%d %s" % (frame, key))
    lines.append("%d press enter" % (frame + 2))
    return frame + 2
typed = lambda text: ["press space" if c == " " else "type " + c for c in text]
back = lambda text: ["press backspace"] * len(text)
end = console(10, typed("setreal o_AdController mElapsed 60"))
end = console(end + 10, back("mElapsed 60") + typed("mScore 12"))
end = console(end + 10, back("AdController mScore 12") + typed("Player mHealth 0"))
restart = end + 202
lines += ["%d press space" % restart, "%d press space" % (restart + 130), "%d tap 520 20" % (restart + 400)]
print("\n".join(lines))
PY
"$input" "$work/input.txt" -o "$work/input.rec" >/dev/null || fail "the input script did not convert"

# The fixed clock and the bus log: the session waits for the frames the log
# shows, however slowly a busy machine draws them.
cat >"$work/session.sh" <<SESSION
#!/bin/sh
last() { sed -n 's/^bus: frame \([0-9]*\) event .*/\1/p' "$work/out" | tail -n 1; }
SDL_AUDIODRIVER=disk ZENTRIK_TARGET=phone SDL_DISKAUDIOFILE="$work/audio.raw" ZENTRIK_SAVE_DIR="$work/save" ZENTRIK_FIXED_CLOCK=1 \
ZENTRIK_NETWORK=connected ZENTRIK_START_STATE="GamePlayState 0" ZENTRIK_BUS_LOG=1 \
ZENTRIK_CAPTURE_DIR="$work/cap" ZENTRIK_CAPTURE_FRAMES=700 \
"$zentrik" -debug -game "$game" -playback "$work/input.rec" >"$work/out" 2>&1 &
pid=\$!
tries=0
until python3 "$here/x11_window.py" find "$title"; do
    tries=\$((tries + 1)); [ \$tries -gt 450 ] && { echo "no window"; kill \$pid; exit 3; }
    sleep 0.2
done
tries=0
until [ -f "$work/cap/frame_000700.png" ]; do
    tries=\$((tries + 1)); [ \$tries -gt 900 ] && { echo "the banner never came"; kill \$pid; exit 3; }
    sleep 0.1
done
cp "$work/fb/Xvfb_screen0" "$work/screen.xwd"
python3 "$here/x11_window.py" geometry "$title" >"$work/geometry"
tries=0
until [ "\$(last)" -ge 990 ] 2>/dev/null; do
    tries=\$((tries + 1)); [ \$tries -gt 900 ] && { echo "the next round never came"; kill \$pid; exit 3; }
    sleep 0.1
done
python3 "$here/x11_window.py" close "$title"
wait \$pid
echo "status \$?" >"$work/status"
SESSION
chmod +x "$work/session.sh"
timeout 400 xvfb-run -a -s "-screen 0 1280x1024x24 -retro -fbdir $work/fb" "$work/session.sh"
if [ "$(cat "$work/status" 2>/dev/null)" != "status 0" ]; then
    echo "the run did not end well: $(cat "$work/status" 2>/dev/null)"; tail -n 40 "$work/out"; exit 1
fi
grep -q "running headless" "$work/out" && fail "no window was opened"
for event in 73 74 4; do
    grep -q "^bus: frame [0-9]* event $event " "$work/out" || fail "no bus event $event: the break did not run its course"
done

# The banner's dark blue fills the window, the close button's light grey in
# its top right corner. The button is white at three quarters over the
# banner's two stripes, which scroll under it: its pixels are one of two
# greys, in shares that change with the moment of the screenshot.
python3 - "$work/screen.xwd" "$work/geometry" <<'PY' || exit 1
import struct, sys
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[:100])
header, order, bits, line = f[0], f[7], f[11], f[12]
masks, ncolors = f[14:17], f[19]
def channel(v, m): return (v & m) >> ((m & -m).bit_length() - 1)
wx, wy, ww, wh = map(int, open(sys.argv[2]).read().split())
def near(x, y, rgb):
    at = header + ncolors * 12 + (wy + y) * line + (wx + x) * bits // 8
    v = int.from_bytes(data[at:at + bits // 8], "little" if order == 0 else "big")
    return all(abs(channel(v, m) - c) <= 8 for m, c in zip(masks, rgb))
blue = sum(near(x, y, (0x1E, 0x3A, 0x6E)) for y in range(0, wh, 2) for x in range(0, ww, 2))
greys = ((0xC7, 0xCE, 0xDB), (0xCE, 0xDD, 0xF1))
button = sum(any(near(x, y, grey) for grey in greys) for y in range(0, wh // 16) for x in range(ww - ww // 8, ww))
print("banner: %d of %d sampled pixels dark blue, %d close-button pixels" % (blue, (ww // 2) * (wh // 2), button))
if blue < ww * wh // 16 or button < 50:
    sys.exit("the banner is not in the window")
PY

# The audio (48 kHz float stereo, written as the device plays): loud tenths
# of a second (RMS above 0.02) before and after a stretch of at least 0.8 s
# of silence.
python3 - "$work/audio.raw" <<'PY'
import array, math, sys
samples = array.array("f", open(sys.argv[1], "rb").read())
step = 9600
tenths = [math.sqrt(sum(s * s for s in samples[i:i + step]) / step) for i in range(0, len(samples) - step, step)]
best = run = 0
for i, rms in enumerate(tenths):
    run = run + 1 if rms < 1e-4 else 0
    if run > best: best, end = run, i
print("audio: %d tenths, the longest silence %d tenths" % (len(tenths), best))
if best < 8:
    sys.exit("no silence while the banner was up")
before = sum(r > 0.02 for r in tenths[:end - best + 1])
after = sum(r > 0.02 for r in tenths[end + 1:])
if before < 10 or after < 5:
    sys.exit("no sound around the silence (%d loud tenths before, %d after)" % (before, after))
PY
echo "ad break windowed run: ok"
