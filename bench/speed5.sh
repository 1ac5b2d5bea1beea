#!/usr/bin/env bash
# Runs the fifth engine-speed pass's figures beside their peers in one
# sitting, on a Release build folder made beforehand (it builds nothing), in
# paired runs (ours, then the peer, SPEED5_PAIRS times, default 5), all on the
# cores SPEED5_CORES (default 12,13), and prints one table of the pairs'
# median ratios with their range at the end. Every figure is its side's best
# of N timed passes of the same work, N the same on both sides:
#   particles  bench_particles update beside the LÖVE particle peer at 10,000
#              and 100,000 particles (particles/run.sh): the best of
#              PARTICLE_PASSES runs a side (default 5), each timing 600 steps
#              after 200 warm-up steps, wall clock; ours / peer, goal 1
#   maps       bench_ds find at 100,000 and 1,000,000 keys beside
#              lua5.4 bench/lua/ds.lua: the best of 10 passes over all the
#              keys a side, CPU time (Google Benchmark's cpu_time, os.clock);
#              ours / lua5.4, goal 1 in the median and 1.3 in every pair
#   bench/speed5.sh [BUILD_BENCH_DIR] [PEERS_DIR]
# SPEED5_ONLY="maps" or "particles" runs one of the two. Every run's own
# output goes to a log folder named at the start; the table is printed last.
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  sed -n '2,/^[^#]/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
peers=${2:-}
if [ -z "$peers" ]; then
  peers=$root/../shared/peers
  [ -d "$peers" ] || peers=$root/../../shared/peers
fi
bin="$build/bench"
pairs=${SPEED5_PAIRS:-5}
cores=${SPEED5_CORES:-12,13}
only=${SPEED5_ONLY:-"particles maps"}
logs=$(mktemp -d "${TMPDIR:-/tmp}/speed5.XXXXXX")
table="$logs/table.txt"
: >"$table"
wants() { [[ " $only " == *" $1 "* ]]; }
for tool in python3 taskset; do command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done
if wants particles; then
  [ -x "$bin/bench_particles" ] || { echo "no $bin/bench_particles: build it first" >&2; exit 1; }
  command -v love >/dev/null || { echo "love is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }
fi
if wants maps; then
  [ -x "$bin/bench_ds" ] || { echo "no $bin/bench_ds: build it first" >&2; exit 1; }
  command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }
fi
pin() { taskset -c "$cores" "$@"; }
echo "logs in $logs; cores $cores; $pairs pairs a row; load: $(uptime | sed 's/.*load average: //')"

calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
tfield() { sed -n "s|.*$2[^0-9]*\([0-9.][0-9.]*\).*|\1|p" "$1" | head -n 1; }
# The median, least and greatest of a list of numbers: "median min max"
spread() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }'; }
# One line of the table: put ROW FIGURE OURS PEER RATIOS GOAL [PAIR_LIMIT]
put() {
  local o p met
  read -r s1 s2 s3 <<<"$(echo "$5" | spread)"
  o=$(echo "$3" | spread | awk '{ print $1 }')
  p=$(echo "$4" | spread | awk '{ print $1 }')
  met=$(awk -v r="$s1" -v top="$s3" -v g="$6" -v l="${7:-}" 'BEGIN { print (r <= g && (l == "" || top <= l)) ? "yes" : "no" }')
  printf '%-10s | %-40s | %8s | %8s | %5s [%s-%s] | %s%s | %s\n' "$1" "$2" "$o" "$p" "$s1" "$s2" "$s3" "$6" \
    "${7:+, every pair $7}" "$met" >>"$table"
}

if wants particles; then
  declare -A ours=() theirs=() ratios=()
  for r in $(seq "$pairs"); do
    PARTICLE_COUNTS="10000 100000" PARTICLE_MODES=update pin bash "$here/particles/run.sh" "$build" \
      "$peers/particles" >"$logs/particles_$r.txt" 2>&1
    for n in 10000 100000; do
      line=$(grep "RATIO n=$n mode=update" "$logs/particles_$r.txt")
      ours[$n]+=" $(tfield <(echo "$line") zentrik_ns=)" theirs[$n]+=" $(tfield <(echo "$line") love_ns=)"
      ratios[$n]+=" $(tfield <(echo "$line") zentrik/love=)"
      echo "particles pair $r: $line"
    done
  done
  put particles "update at 10,000, ns a particle" "${ours[10000]}" "${theirs[10000]}" "${ratios[10000]}" 1
  put particles "update at 100,000, ns a particle" "${ours[100000]}" "${theirs[100000]}" "${ratios[100000]}" 1
fi

if wants maps; then
  for n in 100000 1000000; do
    case $n in 100000) filter='BM_MapFind/100000/0$' ;; *) filter='BM_MapFind/1000000/1048576$' ;; esac
    o="" t="" q=""
    for r in $(seq "$pairs"); do
      pin "$bin/bench_ds" --benchmark_filter="$filter" --benchmark_min_time=0 --benchmark_repetitions=10 \
        --benchmark_format=json >"$logs/maps_${n}_$r.json" 2>"$logs/maps_${n}_$r.err"
      a=$(python3 - "$logs/maps_${n}_$r.json" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
if len(runs) != 10 or any(b.get("error_occurred") or b["iterations"] != 1 for b in runs):
    sys.exit("expected 10 passes of one iteration in " + sys.argv[1])
print("%.3f" % (min(b["per_op"] for b in runs) * 1e9))
PY
)
      (cd "$here/lua" && pin lua5.4 ds.lua "$n") >"$logs/maps_${n}_lua_$r.txt"
      b=$(tfield "$logs/maps_${n}_lua_$r.txt" "map_find/$n ")
      o+=" $a" t+=" $b" q+=" $(calc "$a / $b")"
      echo "maps $n pair $r: ours $a ns, lua $b ns"
    done
    put maps "find at $n keys, ns" "$o" "$t" "$q" 1 1.3
  done
fi

echo
echo "load at the end: $(uptime | sed 's/.*load average: //')"
printf '%-10s | %-40s | %8s | %8s | %s | %s | %s\n' row figure ours peer "ratio median [range]" goal met
cat "$table"
