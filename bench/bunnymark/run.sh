#!/usr/bin/env bash
# Runs bench_bunnymark and the peer bunnymark (LÖVE 11.4, in
# ../shared/peers/bunnymark) one after the other in one run on the same
# machine, both on llvmpipe, and prints their BUNNY lines and the ratio of
# frame times per count.
#   bench/bunnymark/run.sh [BUILD_BENCH_DIR] [PEER_DIR]
# Counts: BUNNY_COUNTS (default "10000 50000").
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [build-bench dir] [peer bunnymark dir]"
  echo "Runs bench_bunnymark and the LÖVE peer for each count in BUNNY_COUNTS (default \"10000 50000\")"
  echo "and prints ms per frame of each and the ratio peer / ours."
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
# The peers live beside the checkout, in its parent's shared/peers folder (a
# worktree one level further down looks one more level up).
peer=${2:-$root/../shared/peers/bunnymark}
[ -n "${2:-}" ] || [ -d "$peer" ] || peer=$root/../../shared/peers/bunnymark
ours="$build/bench/bench_bunnymark"
counts=${BUNNY_COUNTS:-"10000 50000"}
[ -x "$ours" ] || { echo "no $ours: run make bench first" >&2; exit 1; }
[ -f "$peer/run-set.sh" ] || { echo "no peer bunnymark in $peer: give its folder as the second argument" >&2; exit 1; }
command -v love >/dev/null || { echo "love is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
for n in $counts; do
  mine=$("$ours" "$n")
  theirs=$(LIBGL_ALWAYS_SOFTWARE=1 BUNNY_CONFIGS="$n:draw" \
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$peer/run-set.sh")
  echo "$mine"
  echo "$theirs"
  a=$(field avg_ms "$mine"); b=$(field avg_ms "$theirs")
  if [ -n "$a" ] && [ -n "$b" ]; then
    awk -v n="$n" -v a="$a" -v b="$b" \
      'BEGIN { printf "RATIO n=%d zentrik_ms=%.3f love_ms=%.3f love/zentrik=%.2f\n", n, a, b, b / a }'
  fi
done
