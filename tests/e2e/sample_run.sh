#!/bin/sh
# Runs the sample game headless end to end, twice with the test clock: both
# runs must end with status 0, print the same log, and report the events of
# the intro, the first room, the room change and the end of the game in
# order.
# Usage: sample_run.sh ZENTRIK ZENTRIK_PACK
set -u
zentrik=$1
pack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/games"
data="$work/games/sample.ios"
"$pack" --sample -o "$data" >/dev/null 2>&1 || { echo "packing the sample failed"; exit 1; }

for run in 1 2; do
    # The data file is named relative to the current directory.
    (cd "$(dirname "$data")" && ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR="$work/save$run" timeout 120 \
        "$zentrik" -headless -game "$(basename "$data")") >"$work/out$run" 2>&1
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "run $run ended with status $status"
        cat "$work/out$run"
        exit 1
    fi
done

# The memory figures the runner logs when it enters the main loop come from
# the system allocator: its bytes in use count every thread's blocks (the
# audio device's, the job workers', the graphics driver's) and the blocks each
# thread's allocator cache holds, so they depend on how those threads were
# scheduled; so do the free bytes it holds. Their lines are compared without
# their numbers.
for run in 1 2; do
    sed -E -e 's/^(  (totalUsed|free|peakUsage) = ).*/\1N/' \
        -e 's/^((Total|Peak) memory used = |Free memory = ).*/\1N/' "$work/out$run" >"$work/log$run"
done
if ! cmp -s "$work/log1" "$work/log2"; then
    echo "the two runs printed different logs:"
    diff "$work/log1" "$work/log2" | head -40
    exit 1
fi

# Each expected line must come after the one before it.
grep -n "" "$work/out1" >"$work/numbered"
last=0
while IFS= read -r expected; do
    line=$(awk -F: -v after="$last" -v want="$expected" \
        '$1 > after && index(substr($0, length($1) + 2), want) { print $1; exit }' "$work/numbered")
    if [ -z "$line" ]; then
        echo "missing after line $last: $expected"
        cat "$work/out1"
        exit 1
    fi
    last=$line
done <<'LINES'
sample: game start (intro)
sample: intro ends
sample: controller created (room 0, step 0)
sample: game speed 60
sample: room start (room 0, step 0)
sample: blades in the room 3
sample: begin step (room 0, step 0)
sample: step (room 0, step 0)
sample: end step (room 0, step 0)
sample: draw (room 0, step 1)
sample: draw gui (room 0, step 1)
sample: begin step (room 0, step 1)
sample: alarm 0 (room 0
sample: room end (room 0
sample: room start (room 1, step 0)
sample: blades in the room 2
sample: step (room 1, step 0)
sample: alarm 0 (room 1
sample: game end (room 1
LINES

if grep -q "controller created (room 1" "$work/out1"; then
    echo "the persistent controller was created again in the second room"
    exit 1
fi
echo "sample run: ok"
