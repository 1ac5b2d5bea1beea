#!/usr/bin/env bash
# Runs bench_particles and the peer particle benchmark (LÖVE 11.4, in
# ../shared/peers/particles) one after the other in one run on the same
# machine, both on llvmpipe, and prints their PARTICLES lines and the ratios
# ours / peer of ns per live particle, update and draw, per count.
#   bench/particles/run.sh [BUILD_BENCH_DIR] [PEER_DIR]
# Counts: PARTICLE_COUNTS (default "10000 50000").
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [build-bench dir] [peer particles dir]"
  echo "Runs bench_particles and the LÖVE peer for each count in PARTICLE_COUNTS (default \"10000 50000\")"
  echo "and prints ns per live particle of each and the ratios ours / peer."
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
peer=${2:-$root/../shared/peers/particles}
ours="$build/bench/bench_particles"
counts=${PARTICLE_COUNTS:-"10000 50000"}
[ -x "$ours" ] || { echo "no $ours: run make bench first" >&2; exit 1; }
[ -f "$peer/run.sh" ] || { echo "no peer particles in $peer: give its folder as the second argument" >&2; exit 1; }
command -v love >/dev/null || { echo "love is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
for n in $counts; do
  mine=$("$ours" "$n")
  theirs=$(PEER_CONFIGS="$n:update $n:draw" bash "$peer/run.sh")
  echo "$mine"
  echo "$theirs"
  for mode in update draw; do
    a=$(field ns_per_particle "$(grep "mode=$mode " <<<"$mine")")
    b=$(field ns_per_particle "$(grep "mode=$mode " <<<"$theirs")")
    if [ -n "$a" ] && [ -n "$b" ]; then
      awk -v n="$n" -v m="$mode" -v a="$a" -v b="$b" \
        'BEGIN { printf "RATIO n=%d mode=%s zentrik_ns=%.1f love_ns=%.1f zentrik/love=%.2f\n", n, m, a, b, a / b }'
    fi
  done
done
