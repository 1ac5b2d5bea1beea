#!/usr/bin/env bash
# Runs bench_bunnymark and the peer bunnymark (LÖVE 11.4, in
# ../shared/peers/bunnymark) in turn, the same way: both headless through
# SDL's offscreen video driver on llvmpipe, both sampling the bunny image
# nearest (the peer through love-nearest/, which sets LÖVE's default filter
# and then runs the peer's own conf.lua and main.lua), both 800 x 600 and the
# same warm-up and measured frames. Prints each run's BUNNY line, each pair's
# ratio of frame times, and per count the median of the pairs' ratios with
# their range.
#   bench/bunnymark/run.sh [BUILD_BENCH_DIR] [PEER_DIR]
# Counts: BUNNY_COUNTS (default "10000 50000"); pairs (ours then the peer):
# BUNNY_PAIRS (default 5); frames: BUNNY_WARMUP (60), BUNNY_FRAMES (300);
# BUNNY_CPUS: cores both sides are pinned to (taskset -c), none by default.
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [build-bench dir] [peer bunnymark dir]"
  echo "Runs bench_bunnymark and the LÖVE peer in turn (BUNNY_PAIRS pairs, default 5) for each count in"
  echo "BUNNY_COUNTS (default \"10000 50000\"), both headless (SDL offscreen, llvmpipe), both with nearest"
  echo "filtering, 800x600, BUNNY_WARMUP (60) warm-up and BUNNY_FRAMES (300) measured frames, and prints"
  echo "ms per frame of each, each pair's ratio peer / ours and their median and range."
  echo "BUNNY_CPUS=6,7 pins both sides to those cores."
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
# The peers live beside the checkout, in its parent's shared/peers folder (a
# worktree one level further down looks one more level up).
peer=${2:-$root/../shared/peers/bunnymark}
[ -n "${2:-}" ] || [ -d "$peer" ] || peer=$root/../../shared/peers/bunnymark
peer=$(cd "$peer" 2>/dev/null && pwd || echo "$peer")
ours="$build/bench/bench_bunnymark"
counts=${BUNNY_COUNTS:-"10000 50000"}
pairs=${BUNNY_PAIRS:-5}
warmup=${BUNNY_WARMUP:-60}
frames=${BUNNY_FRAMES:-300}
[ -x "$ours" ] || { echo "no $ours: run make bench first" >&2; exit 1; }
[ -f "$peer/main.lua" ] && [ -f "$peer/conf.lua" ] ||
  { echo "no peer bunnymark in $peer: give its folder as the second argument" >&2; exit 1; }
command -v love >/dev/null || { echo "love is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }
pin=()
[ -z "${BUNNY_CPUS:-}" ] || pin=(taskset -c "$BUNNY_CPUS")

# Both sides: SDL's offscreen driver (no X server), Mesa's software renderer.
export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
for n in $counts; do
  ratios=()
  for ((p = 1; p <= pairs; p++)); do
    mine=$("${pin[@]}" "$ours" "$n" "$warmup" "$frames" 2>/dev/null | grep '^BUNNY' || true)
    theirs=$(BUNNY_PEER_DIR="$peer" timeout 300 "${pin[@]}" love "$here/love-nearest" "$n" draw "$warmup" "$frames" 2>&1 |
      grep '^BUNNY' || true)
    echo "${mine:-FAIL engine=zentrik n=$n}"
    echo "${theirs:-FAIL engine=love n=$n}"
    a=$(field avg_ms "$mine"); b=$(field avg_ms "$theirs")
    if [ -n "$a" ] && [ -n "$b" ]; then
      r=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b / a }')
      ratios+=("$r")
      echo "PAIR n=$n pair=$p zentrik_ms=$a love_ms=$b love/zentrik=$r"
    fi
  done
  if [ "${#ratios[@]}" -gt 0 ]; then
    printf '%s\n' "${ratios[@]}" | sort -g | awk -v n="$n" '
      { r[NR] = $1 }
      END { m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
            printf "RATIO n=%d pairs=%d love/zentrik median=%.2f range=%.2f-%.2f\n", n, NR, m, r[1], r[NR] }'
  fi
done
