#!/bin/sh
# The game in a window with sound, under Xvfb with SDL's real video driver and
# its disk audio driver:
#  1. a round played from an input script and paused: the window is the
#     data file's size and, once the paused round has settled, a screenshot
#     of it matches the headless capture of the same script's frame;
#  2. from the splash to the title: the audio written carries the title music;
#  3. the same with the music setting off in the save file: silent but for
#     the title's own one-shot sound.
# Each step waits for what it needs (a window, a bus event, a frame written),
# with generous limits for a loaded two-core machine.
# Usage: round_sound_windowed_run.sh ZENTRIK GAME_DATA ZENTRIK_INPUT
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

# The round: a jump, then a tap on the pause button at frame 60. From frame
# 200 on the paused round stands still but for the selected option's pulse.
cat >"$work/round.txt" <<'SCRIPT'
10 key space down
38 key space up
60 tap 500 35
SCRIPT
"$input" "$work/round.txt" -o "$work/round.rec" >/dev/null || fail "the input script did not convert"

# The headless reference: frame 300, after the pause settled, and the frames
# of the selected option's pulse after it (every fourth up to 344), which
# mark the pixels that still move.
frame=300
pulse=$(seq -s, $frame 4 $((frame + 44)))
mkdir -p "$work/ref" "$work/refsave"
ZENTRIK_FIXED_CLOCK=1 ZENTRIK_START_STATE="GamePlayState 0" ZENTRIK_SAVE_DIR="$work/refsave" \
ZENTRIK_CAPTURE_DIR="$work/ref" ZENTRIK_CAPTURE_FRAMES=$pulse ZENTRIK_MAX_FRAMES=$((frame + 45)) \
    timeout -k 5 200 "$zentrik" -headless -noaudio -game "$game" -playback "$work/round.rec" >"$work/ref.log" 2>&1 ||
    { cat "$work/ref.log"; fail "the headless run failed"; }
reference=$(printf "$work/ref/frame_%06d.png" $frame)
[ -f "$reference" ] || fail "no headless capture of frame $frame"

# windowed NAME ENV ARGS BODY: the game with the environment settings ENV
# and the arguments ARGS in a window under xvfb-run; once the window is
# there with the game loaded the shell text BODY runs (it sees $pid, the game, and $out, its
# log), then the window is closed and the game must end with status 0.
windowed() {
    name=$1
    env=$2
    args=$3
    body=$4
    mkdir -p "$work/$name.fb" "$work/$name.save"
    cat >"$work/$name.sh" <<SESSION
#!/bin/sh
cd "$work"
out="$work/$name.out"
env $env ZENTRIK_SAVE_DIR="$work/$name.save" ZENTRIK_BUS_LOG=1 "$zentrik" -game "$game" $args >"\$out" 2>&1 &
pid=\$!
tries=0
until python3 "$here/x11_window.py" find "$title" && grep -q "^Create Window" "\$out"; do
    tries=\$((tries + 1)); [ \$tries -gt 450 ] && { echo "no window"; kill \$pid; exit 3; }
    sleep 0.2
done
$body
python3 "$here/x11_window.py" close "$title"
wait \$pid
echo "status \$?" >"$work/$name.status"
SESSION
    chmod +x "$work/$name.sh"
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24 -retro -fbdir $work/$name.fb" "$work/$name.sh"
    [ "$(cat "$work/$name.status" 2>/dev/null)" = "status 0" ] ||
        { cat "$work/$name.out" 2>/dev/null; fail "$name: the windowed run did not end well"; }
    ! grep -q "running headless" "$work/$name.out" || fail "$name: no window was opened"
}

# 1. The round in a window: once its own capture of frame 250 is written
# (the paused round has settled), the screen is kept.
mkdir -p "$work/wcap"
windowed round "SDL_AUDIODRIVER=dummy ZENTRIK_TARGET=phone ZENTRIK_FIXED_CLOCK=1 ZENTRIK_START_STATE='GamePlayState 0' ZENTRIK_CAPTURE_DIR=$work/wcap ZENTRIK_CAPTURE_FRAMES=250" \
    "-noaudio -playback $work/round.rec" '
python3 "'"$here"'/x11_window.py" geometry "'"$title"'" >"'"$work"'/geometry"
tries=0
until [ -f "'"$work"'/wcap/frame_000250.png" ]; do
    tries=$((tries + 1)); [ $tries -gt 900 ] && { echo "the round never reached frame 250"; break; }
    sleep 0.2
done
sleep 1
cp "'"$work"'/round.fb/Xvfb_screen0" "'"$work"'/screen.xwd"'
[ -f "$work/wcap/frame_000250.png" ] || fail "the windowed round did not reach frame 250"

PYTHONPATH="$here" python3 - "$work/screen.xwd" "$reference" "$work/geometry" "$work/ref" <<'PY' || exit 1
import glob, struct, sys

from png_rows import read_png

xwd = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", xwd[:100])
header, order, bits, line = f[0], f[7], f[11], f[12]
masks, ncolors = f[14:17], f[19]
def channel(v, m): return (v & m) >> ((m & -m).bit_length() - 1)
wx, wy, ww, wh = map(int, open(sys.argv[3]).read().split())
w, h, bpp, rows = read_png(sys.argv[2])
if (ww, wh) != (w, h):
    sys.exit("the window is %dx%d, the data file's frame %dx%d" % (ww, wh, w, h))
# Pixels that differ between the pulse's frames are left out of the count.
moving = bytearray(w * h)
for other in glob.glob(sys.argv[4] + "/frame_*.png"):
    _, _, _, pulse = read_png(other)
    for y in range(h):
        if pulse[y] == rows[y]:
            continue
        for x in range(w):
            a, b = rows[y][x * bpp:x * bpp + 3], pulse[y][x * bpp:x * bpp + 3]
            if max(abs(a[i] - b[i]) for i in range(3)) > 24:
                moving[y * w + x] = 1
off = total = 0
for y in range(h):
    base = header + ncolors * 12 + (wy + y) * line
    for x in range(w):
        if moving[y * w + x]:
            continue
        raw = xwd[base + (wx + x) * bits // 8: base + (wx + x + 1) * bits // 8]
        v = int.from_bytes(raw, "little" if order == 0 else "big")
        got = [channel(v, m) for m in masks]
        want = rows[y][x * bpp:x * bpp + 3]
        d = max(abs(got[i] - want[i]) for i in range(3))
        total += d
        off += d > 24
share = off / float(w * h)
print("window %dx%d at %d,%d; %.3f%% of pixels off by more than 24 (%.3f%% moving, left out), mean difference %.2f" %
      (ww, wh, wx, wy, 100 * share, 100 * sum(moving) / float(w * h), total / float(w * h)))
if share > 0.01:
    sys.exit("the window does not show the headless frame")
PY

# 2 and 3. The title with sound: after the title room starts (bus event 0)
# four more seconds of audio are written, then the window is closed.
title_body='
tries=0
until grep -q "^bus: frame [0-9]* event 0 " "$out"; do
    tries=$((tries + 1)); [ $tries -gt 600 ] && { echo "the title never started"; break; }
    sleep 0.2
done
sleep 4'
windowed music "SDL_AUDIODRIVER=disk ZENTRIK_TARGET=phone SDL_DISKAUDIOFILE=$work/music.raw" "" "$title_body"
# The same save area's record with the music setting off.
mkdir -p "$work/quiet.save"
sed 's/"playMusic":[^,}]*/"playMusic":0/' "$work/music.save/save.dat" >"$work/quiet.save/save.dat"
grep -q '"playMusic":0' "$work/quiet.save/save.dat" || fail "the save record has no music setting"
windowed quiet "SDL_AUDIODRIVER=disk ZENTRIK_TARGET=phone SDL_DISKAUDIOFILE=$work/quiet.raw" "" "$title_body"

# Loud tenths of a second (RMS over 0.1 s of 48 kHz float samples above
# 0.02): the title music fills the seconds after the title starts; without
# it only the title's one-shot sound (1.4 s) is heard.
python3 - "$work/music.raw" "$work/quiet.raw" <<'PY'
import array, math, sys
def loud(path):
    samples = array.array("f", open(path, "rb").read())
    step, n = 9600, 0
    for i in range(0, len(samples) - step, step):
        rms = math.sqrt(sum(s * s for s in samples[i:i + step]) / step)
        n += rms > 0.02
    return n, len(samples) // step
music, quiet = loud(sys.argv[1]), loud(sys.argv[2])
print("loud tenths: %d of %d with music, %d of %d with the music off" % (music + quiet))
if music[0] < 25:
    sys.exit("the title music is not in the audio written")
if quiet[0] > 16:
    sys.exit("the audio is not silent with the music off")
PY
