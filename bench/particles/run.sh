#!/usr/bin/env bash
# Runs bench_particles and the peer particle benchmark (LÖVE 11.4, in
# ../shared/peers/particles) in turn on the same machine, both on llvmpipe,
# and prints their PARTICLES lines and the ratios ours / peer of ns per live
# particle, update and draw, per count. Each side's figure is its best of
# PARTICLE_PASSES runs (default 5; each run times 600 steps after 200 warm-up
# steps), the runs alternating ours, peer, ours, peer: the rule of every
# paired figure in bench/README.md.
#   bench/particles/run.sh [BUILD_BENCH_DIR] [PEER_DIR]
# Counts: PARTICLE_COUNTS (default "10000 50000"); PARTICLE_MODES="update"
# leaves the draw out.
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [build-bench dir] [peer particles dir]"
  echo "Runs bench_particles and the LÖVE peer for each count in PARTICLE_COUNTS (default \"10000 50000\"),"
  echo "each PARTICLE_PASSES times in turn (default 5), and prints each side's best ns per live particle"
  echo "and the ratios ours / peer. PARTICLE_MODES=update leaves the draw out."
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
peer=${2:-$root/../shared/peers/particles}
ours="$build/bench/bench_particles"
counts=${PARTICLE_COUNTS:-"10000 50000"}
passes=${PARTICLE_PASSES:-5}
modes=${PARTICLE_MODES:-"update draw"}
[ -x "$ours" ] || { echo "no $ours: run make bench first" >&2; exit 1; }
[ -f "$peer/run.sh" ] || { echo "no peer particles in $peer: give its folder as the second argument" >&2; exit 1; }
command -v love >/dev/null || { echo "love is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
# The least of a list of numbers.
least() { tr ' ' '\n' | grep -v '^$' | sort -g | head -n 1; }
for n in $counts; do
  oursArgs=("$n")
  peerConfigs=""
  for mode in $modes; do peerConfigs+=" $n:$mode"; done
  [[ " $modes " == *" draw "* ]] || oursArgs+=(update)
  declare -A mineAll=() theirsAll=()
  for r in $(seq "$passes"); do
    mine=$("$ours" "${oursArgs[@]}")
    theirs=$(PEER_CONFIGS="$peerConfigs" bash "$peer/run.sh")
    echo "$mine"
    echo "$theirs"
    for mode in $modes; do
      mineAll[$mode]+=" $(field ns_per_particle "$(grep "mode=$mode " <<<"$mine")")"
      theirsAll[$mode]+=" $(field ns_per_particle "$(grep "mode=$mode " <<<"$theirs")")"
    done
  done
  for mode in $modes; do
    a=$(least <<<"${mineAll[$mode]}")
    b=$(least <<<"${theirsAll[$mode]}")
    if [ -n "$a" ] && [ -n "$b" ]; then
      awk -v n="$n" -v m="$mode" -v a="$a" -v b="$b" -v p="$passes" \
        'BEGIN { printf "RATIO n=%d mode=%s passes=%d zentrik_ns=%.1f love_ns=%.1f zentrik/love=%.2f\n", n, m, p, a, b, a / b }'
    fi
  done
  unset mineAll theirsAll
done
