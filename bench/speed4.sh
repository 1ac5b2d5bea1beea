#!/usr/bin/env bash
# Runs each figure of the fourth engine-speed pass beside its peer in one
# sitting, on a Release build folder made beforehand (it builds nothing), in
# paired runs (ours, then the peer, SPEED4_PAIRS times, default 5), all on the
# cores SPEED4_CORES (default 0,1), and prints one table of the pairs'
# median ratios with their range at the end:
#   particles  bench_particles update beside the LÖVE particle peer at 10,000
#              particles (particles/run.sh), ours / peer, goal 1.5
#   maps       bench_ds find at 100,000 keys ÷ lua5.4 bench/lua/ds.lua, both
#              the best of ten passes (BM_MapFindBestOfTen), goal 1
#   sprites    bench_bunnymark beside the LÖVE bunnymark at 10,000, both
#              offscreen with nearest filtering (bunnymark/run.sh), peer / ours,
#              goal 1.5
#   loading    bench_load, pread's time ÷ the load's in one run, goal 0.5
#   lists      bench_bytecode list append ÷ lua5.4 ds.lua list_append, goal 1.5
#              in every pair
#   compare    bench_arith compiled compare of reals ÷ lua5.4 arith.lua, goal 1/3
#   collision  bench_collision phase ns per instance 100,000 ÷ 1,000 in one
#              run, goal 2
#
#   bench/speed4.sh [BUILD_BENCH_DIR] [PEERS_DIR]
# The build folder needs bench_particles, bench_ds, bench_bunnymark,
# bench_load, bench_bytecode, bench_arith and bench_collision (cmake
# -DCMAKE_BUILD_TYPE=Release -DZENTRIK_BENCH=ON, then ninja those targets).
# The peers: love and lua5.4 (scripts/install-deps.sh bench) and the LÖVE
# programs in PEERS_DIR (by default the checkout's ../shared/peers).
# SPEED4_ONLY="maps lists ..." runs only the named rows. Every run's own output
# goes to a log folder named at the start; the table is printed last.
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
pairs=${SPEED4_PAIRS:-5}
cores=${SPEED4_CORES:-0,1}
only=${SPEED4_ONLY:-"particles maps sprites loading lists compare collision"}
logs=$(mktemp -d "${TMPDIR:-/tmp}/speed4.XXXXXX")
table="$logs/table.txt"
: >"$table"

wants() { [[ " $only " == *" $1 "* ]]; }
need() { [ -x "$bin/$1" ] || { echo "no $bin/$1: build it in the Release folder first" >&2; exit 1; }; }
tool() { command -v "$1" >/dev/null || { echo "$1 is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }; }
for row in $only; do
  case $row in
    particles) need bench_particles; tool love ;;
    maps) need bench_ds; tool lua5.4 ;;
    sprites) need bench_bunnymark; tool love ;;
    loading) need bench_load ;;
    lists) need bench_bytecode; tool lua5.4 ;;
    compare) need bench_arith; tool lua5.4 ;;
    collision) need bench_collision ;;
    *) echo "unknown row $row" >&2; exit 2 ;;
  esac
done
tool python3
tool taskset
pin() { taskset -c "$cores" "$@"; }
echo "logs in $logs; cores $cores; $pairs pairs a row; load: $(uptime | sed 's/.*load average: //')"

# One Google Benchmark run as JSON into a log file: gbench NAME BINARY FILTER [ARGS...]
gbench() {
  local name=$1 binary=$2 filter=$3
  shift 3
  pin "$bin/$binary" --benchmark_filter="$filter" --benchmark_format=json "$@" >"$logs/$name.json" 2>"$logs/$name.err"
}
# A field of the first benchmark whose name starts with PREFIX: gfield NAME PREFIX FIELD
gfield() {
  python3 - "$logs/$1.json" "$2" "$3" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
for b in data["benchmarks"]:
    if b["name"].startswith(sys.argv[2]) and b.get("run_type", "iteration") == "iteration":
        if b.get("error_occurred"):
            sys.exit("benchmark %s failed: %s" % (b["name"], b.get("error_message", "")))
        print(b[sys.argv[3]])
        sys.exit(0)
sys.exit("no %s in %s" % (sys.argv[2], sys.argv[1]))
EOF
}
# The number after a label in a text log: tfield FILE REGEX
tfield() { sed -n "s|.*$2[^0-9]*\([0-9.][0-9.]*\).*|\1|p" "$1" | head -n 1; }
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
# The median, least and greatest of a list of numbers: "median min max"
spread() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }'; }
# One line of the table: put ROW FIGURE OURS PEER RATIOS GOAL (le|ge) [every]
# (OURS and PEER are lists of the pairs' figures; with "every" the goal holds
# only when every pair meets it)
put() {
  local s o p met
  read -r s1 s2 s3 <<<"$(echo "$5" | spread)"
  o=$(echo "$3" | spread | awk '{ print $1 }')
  p=$(echo "$4" | spread | awk '{ print $1 }')
  if [ "${8:-}" = every ]; then s=$([ "$7" = le ] && echo "$s3" || echo "$s2"); else s=$s1; fi
  met=$(awk -v r="$s" -v g="$6" -v how="$7" 'BEGIN { print ((how == "le" ? r <= g : r >= g) ? "yes" : "no") }')
  printf '%-10s | %-46s | %10s | %10s | %5s [%s-%s] | %5s | %s\n' "$1" "$2" "$o" "$p" "$s1" "$s2" "$s3" "$6" \
    "$met" >>"$table"
}

# Pairs of a benchmark of ours beside a Lua loop, into $ours, $theirs and
# $ratios: luapairs NAME BINARY FILTER BENCHMARK LUA_LABEL LUA_FILE [LUA_ARGS...]
# (ours is the benchmark's per_op counter, or the one named by $counter)
luapairs() {
  local name=$1 binary=$2 filter=$3 benchmark=$4 label=$5 file=$6 a b r
  shift 6
  ours="" theirs="" ratios=""
  for r in $(seq "$pairs"); do
    gbench "${name}_$r" "$binary" "$filter"
    a=$(calc "$(gfield "${name}_$r" "$benchmark" "${counter:-per_op}") * 1e9")
    (cd "$here/lua" && pin lua5.4 "$file" "$@") >"$logs/${name}_lua_$r.txt"
    b=$(tfield "$logs/${name}_lua_$r.txt" "$label")
    ours+=" $a" theirs+=" $b" ratios+=" $(calc "$a / $b")"
    echo "$name pair $r: ours $a ns, lua $b ns"
  done
}

if wants particles; then
  ours="" theirs="" ratios=""
  for r in $(seq "$pairs"); do
    PARTICLE_COUNTS=10000 pin bash "$here/particles/run.sh" "$build" "$peers/particles" >"$logs/particles_$r.txt" 2>&1
    line=$(grep 'RATIO n=10000 mode=update' "$logs/particles_$r.txt")
    ours+=" $(tfield <(echo "$line") zentrik_ns=)" theirs+=" $(tfield <(echo "$line") love_ns=)"
    ratios+=" $(tfield <(echo "$line") zentrik/love=)"
    echo "particles pair $r: $line"
  done
  put particles "update at 10,000, ns a particle; ours/peer" "$ours" "$theirs" "$ratios" 1.5 le
fi

if wants maps; then
  counter=best_per_op luapairs maps bench_ds 'BM_MapFindBestOfTen/100000/0/' BM_MapFindBestOfTen/100000/0/ \
    'map_find/100000 ' ds.lua 100000
  put maps "find at 100,000 keys, ns; ours/lua5.4" "$ours" "$theirs" "$ratios" 1 le
fi

if wants sprites; then
  ours="" theirs="" ratios=""
  for r in $(seq "$pairs"); do
    BUNNY_COUNTS=10000 BUNNY_PAIRS=1 pin bash "$here/bunnymark/run.sh" "$build" "$peers/bunnymark" \
      >"$logs/sprites_$r.txt" 2>&1
    line=$(grep '^PAIR n=10000' "$logs/sprites_$r.txt")
    a=$(tfield <(echo "$line") zentrik_ms=) b=$(tfield <(echo "$line") love_ms=)
    ours+=" $a" theirs+=" $b" ratios+=" $(calc "$b / $a")"
    echo "sprites pair $r: ours $a ms, love $b ms"
  done
  put sprites "10,000 bunnies, ms a frame; peer/ours" "$ours" "$theirs" "$ratios" 1.5 ge
fi

if wants loading; then
  ours="" theirs="" ratios=""
  for r in $(seq "$pairs"); do
    gbench "load_$r" bench_load 'BM_LoadHeaderAndChunks|BM_PreadFromPageCache'
    a=$(calc "$(gfield "load_$r" BM_LoadHeaderAndChunks real_time)")
    b=$(calc "$(gfield "load_$r" BM_PreadFromPageCache real_time)")
    ours+=" $a" theirs+=" $b" ratios+=" $(calc "$b / $a")"
    echo "loading run $r: load $a ms, pread $b ms"
  done
  put loading "50 MB file, ms (load, pread); pread/load" "$ours" "$theirs" "$ratios" 0.5 ge
fi

if wants lists; then
  luapairs lists bench_bytecode 'BM_ListAppend$' BM_ListAppend 'list_append ' ds.lua
  put lists "interpreted list append, ns; ours/lua5.4" "$ours" "$theirs" "$ratios" 1.5 le every
fi

if wants compare; then
  luapairs compare bench_arith 'compare_real/' compare_real/ 'compare_real ' arith.lua
  put compare "compiled compare of reals, ns; ours/lua5.4" "$ours" "$theirs" "$ratios" 0.334 le
fi

if wants collision; then
  ours="" theirs="" ratios=""
  for r in $(seq "$pairs"); do
    gbench "collision_$r" bench_collision 'BM_CollisionPhase/(1000|100000)/'
    a=$(calc "$(gfield "collision_$r" BM_CollisionPhase/1000/ ns_per_instance) * 1e9")
    b=$(calc "$(gfield "collision_$r" BM_CollisionPhase/100000/ ns_per_instance) * 1e9")
    ours+=" $b" theirs+=" $a" ratios+=" $(calc "$b / $a")"
    echo "collision run $r: 1k $a ns, 100k $b ns an instance"
  done
  put collision "phase ns an instance (100k, 1k); 100k/1k" "$ours" "$theirs" "$ratios" 2 le
fi

echo
echo "load at the end: $(uptime | sed 's/.*load average: //')"
printf '%-10s | %-46s | %10s | %10s | %s | %5s | %s\n' row figure ours peer "ratio median [range]" goal met
cat "$table"
