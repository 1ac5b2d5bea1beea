#!/usr/bin/env bash
# Runs each figure of the second engine-speed pass beside its peer in one go,
# on a Release build folder made beforehand (it builds nothing), and prints
# one table of ratios at the end:
#   sprites    bench_bunnymark beside the LÖVE bunnymark at 10,000 and 50,000,
#              both offscreen with nearest filtering as bunnymark/run.sh runs
#              them (best of three runs each side), peer ÷ Zentrik, goals 1.5 / 1.0
#   frames     bench_frames, Step event, ns per instance 100,000 ÷ 1,000, goal 1.5
#   maps       bench_ds find at 100,000 keys ÷ lua5.4 bench/lua/ds.lua, goal 1
#   collector  bench_gc full collection of 1M structs and churn ÷ lua5.4
#              bench/lua/gc.lua (best of three runs each side), goal 1
#   collision  bench_collision phase at random places, ns per instance
#              100,000 ÷ 1,000, goal 2
#   loading    bench_load, pread's time ÷ the load's (the load's speed as a
#              share of pread's), goal 0.8
#   round      bench_round on two cores (taskset -c 0,1), the busiest classic
#              frame as a share of a 60 Hz frame, goal 0.5
#
#   bench/speed2_quiet.sh [BUILD_BENCH_DIR] [PEERS_DIR]
# The build folder needs bench_bunnymark, bench_frames, bench_ds, bench_gc,
# bench_collision, bench_load and bench_round (cmake -DCMAKE_BUILD_TYPE=Release
# -DZENTRIK_BENCH=ON, then ninja those targets). The peers: love and
# lua5.4 (scripts/install-deps.sh bench) and the bunnymark in
# PEERS_DIR/bunnymark (by default the checkout's ../shared/peers).
# SPEED2_ONLY="sprites maps ..." runs only the named rows; SPEED2_RUNS sets
# the runs kept for the best-of-three rows (default 3). Every run's own output
# goes to a log folder named at the start; the table is printed last.
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  sed -n '2,/^[^#]/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'
  exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
# The peers live beside the checkout, in its parent's shared/peers folder (a
# worktree one level further down looks one more level up).
peers=${2:-}
if [ -z "$peers" ]; then
  peers=$root/../shared/peers
  [ -d "$peers" ] || peers=$root/../../shared/peers
fi
bin="$build/bench"
runs=${SPEED2_RUNS:-3}
only=${SPEED2_ONLY:-"sprites frames maps collector collision loading round"}
logs=$(mktemp -d "${TMPDIR:-/tmp}/speed2_quiet.XXXXXX")
table="$logs/table.txt"
: >"$table"

wants() { [[ " $only " == *" $1 "* ]]; }
need() { [ -x "$bin/$1" ] || { echo "no $bin/$1: build it in the Release folder first" >&2; exit 1; }; }
tool() { command -v "$1" >/dev/null || { echo "$1 is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }; }
for row in $only; do
  case $row in
    sprites) need bench_bunnymark; tool love
             [ -f "$peers/bunnymark/main.lua" ] || { echo "no peer bunnymark in $peers/bunnymark" >&2; exit 1; } ;;
    frames) need bench_frames ;;
    maps) need bench_ds; tool lua5.4 ;;
    collector) need bench_gc; tool lua5.4 ;;
    collision) need bench_collision ;;
    loading) need bench_load ;;
    round) need bench_round; tool taskset ;;
    *) echo "unknown row $row" >&2; exit 2 ;;
  esac
done
tool python3
echo "logs in $logs; load: $(uptime | sed 's/.*load average: //')"

# One Google Benchmark run as JSON into a log file: gbench NAME BINARY FILTER [ARGS...]
gbench() {
  local name=$1 binary=$2 filter=$3
  shift 3
  "$bin/$binary" --benchmark_filter="$filter" --benchmark_format=json "$@" >"$logs/$name.json" 2>"$logs/$name.err"
}
# A field of one benchmark of a JSON log: gfield NAME BENCHMARK FIELD
gfield() {
  python3 - "$logs/$1.json" "$2" "$3" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
for b in data["benchmarks"]:
    if b["name"] == sys.argv[2] and b.get("run_type", "iteration") == "iteration":
        if "error_occurred" in b and b["error_occurred"]:
            sys.exit("benchmark %s failed: %s" % (sys.argv[2], b.get("error_message", "")))
        print(b[sys.argv[3]])
        sys.exit(0)
sys.exit("no %s in %s" % (sys.argv[2], sys.argv[1]))
EOF
}
# A number after a label in a text log: tfield FILE REGEX (first number after it)
tfield() { sed -n "s|.*$2[^0-9]*\([0-9.][0-9.]*\).*|\1|p" "$1" | head -n 1; }
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
minof() { tr ' ' '\n' | grep -v '^$' | sort -g | head -n 1; }
medianof() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# One line of the table: row figure ours peer ratio goal met-when (le|ge)
put() {
  local met
  met=$(awk -v r="$5" -v g="$6" -v how="$7" 'BEGIN { print ((how == "le" ? r <= g : r >= g) ? "yes" : "no") }')
  printf '%-10s | %-44s | %12s | %12s | %7s | %5s | %s\n' "$1" "$2" "$3" "$4" "$5" "$6" "$met" >>"$table"
}

if wants sprites; then
  # Ours also runs without the batch's early flushes (BUNNY_EARLY_FLUSH=0),
  # the drawing as it was before them, for comparison.
  for n in 10000 50000; do
    mine="" plain="" theirs=""
    for r in $(seq "$runs"); do
      "$bin/bench_bunnymark" "$n" >"$logs/bunny_zentrik_${n}_$r.txt" 2>/dev/null
      BUNNY_EARLY_FLUSH=0 "$bin/bench_bunnymark" "$n" >"$logs/bunny_zentrik_noflush_${n}_$r.txt" 2>/dev/null
      # The peer as bunnymark/run.sh runs it: offscreen, nearest filtering.
      SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 BUNNY_PEER_DIR="$peers/bunnymark" \
        love "$here/bunnymark/love-nearest" "$n" draw 60 300 >"$logs/bunny_love_${n}_$r.txt" 2>&1
      mine+=" $(tfield "$logs/bunny_zentrik_${n}_$r.txt" avg_ms=)"
      plain+=" $(tfield "$logs/bunny_zentrik_noflush_${n}_$r.txt" avg_ms=)"
      theirs+=" $(tfield "$logs/bunny_love_${n}_$r.txt" avg_ms=)"
      echo "sprites $n run $r: zentrik $(echo "$mine" | awk '{print $NF}') ms," \
        "without early flushes $(echo "$plain" | awk '{print $NF}') ms, love $(echo "$theirs" | awk '{print $NF}') ms"
    done
    a=$(echo "$mine" | minof) c=$(echo "$plain" | minof) b=$(echo "$theirs" | minof)
    goal=$([ "$n" = 10000 ] && echo 1.5 || echo 1.0)
    put sprites "$n bunnies, ms a frame (best of $runs), peer/ours" "$a" "$b" "$(calc "$b / $a")" "$goal" ge
    put sprites "  the same, ours without early flushes" "$c" "$b" "$(calc "$b / $c")" "$goal" ge
  done
fi

if wants frames; then
  gbench frames bench_frames 'BM_FrameStepEvent/(1000|100000)$' --benchmark_repetitions="$runs"
  ratios=""
  python3 - "$logs/frames.json" >"$logs/frames.pairs" <<'EOF'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["name"], []).append(b["ns_per_instance"])
for small, large in zip(runs["BM_FrameStepEvent/1000"], runs["BM_FrameStepEvent/100000"]):
    print(small, large)
EOF
  while read -r small large; do ratios+=" $(calc "$large / $small")"; done <"$logs/frames.pairs"
  small=$(awk '{print $1}' "$logs/frames.pairs" | tr '\n' ' ' | medianof)
  large=$(awk '{print $2}' "$logs/frames.pairs" | tr '\n' ' ' | medianof)
  echo "frames ratios per run:$ratios"
  put frames "Step event ns/instance 1k, 100k; 100k/1k" "$(calc "$small * 1e9")" "$(calc "$large * 1e9")" \
    "$(echo "$ratios" | medianof)" 1.5 le
fi

if wants maps; then
  gbench maps bench_ds 'BM_MapFind/100000/0$'
  ours=$(calc "$(gfield maps BM_MapFind/100000/0 per_op) * 1e9")
  (cd "$here/lua" && lua5.4 ds.lua) >"$logs/maps_lua.txt"
  theirs=$(tfield "$logs/maps_lua.txt" 'map_find/100000 ')
  put maps "find, 100k keys, ns (ours, lua5.4); ours/lua" "$ours" "$theirs" "$(calc "$ours / $theirs")" 1 le
fi

if wants collector; then
  full="" churn="" lfull="" lchurn=""
  for r in $(seq "$runs"); do
    gbench "gc_$r" bench_gc 'BM_FullCollection/1000000$|BM_Churn'
    full+=" $(calc "$(gfield "gc_$r" BM_FullCollection/1000000 cpu_time)")"
    churn+=" $(calc "$(gfield "gc_$r" BM_Churn/iterations:3 per_struct) * 1e9")"
    (cd "$here/lua" && lua5.4 gc.lua) >"$logs/gc_lua_$r.txt"
    lfull+=" $(tfield "$logs/gc_lua_$r.txt" 'full_collect_1000000 ')"
    lchurn+=" $(tfield "$logs/gc_lua_$r.txt" 'churn_1M ')"
  done
  a=$(echo "$full" | minof) b=$(echo "$lfull" | minof)
  put collector "full collection, 1M structs, ms; ours/lua" "$a" "$b" "$(calc "$a / $b")" 1 le
  a=$(echo "$churn" | minof) b=$(echo "$lchurn" | minof)
  put collector "churn, ns a struct; ours/lua" "$a" "$b" "$(calc "$a / $b")" 1 le
fi

if wants collision; then
  gbench collision bench_collision 'BM_CollisionPhase/(1000|100000)/'
  small=$(gfield collision BM_CollisionPhase/1000/min_time:2.000 ns_per_instance)
  large=$(gfield collision BM_CollisionPhase/100000/min_time:2.000 ns_per_instance)
  small=$(calc "$small * 1e9") large=$(calc "$large * 1e9")
  put collision "phase ns/instance 1k, 100k; 100k/1k" "$small" "$large" "$(calc "$large / $small")" 2 le
fi

if wants loading; then
  gbench load bench_load 'BM_LoadHeaderAndChunks|BM_PreadFromPageCache'
  load=$(calc "$(gfield load BM_LoadHeaderAndChunks real_time)")
  pread=$(calc "$(gfield load BM_PreadFromPageCache real_time)")
  put loading "50 MB file, ms (load, pread); pread/load" "$load" "$pread" "$(calc "$pread / $load")" 0.8 ge
fi

if wants round; then
  taskset -c 0,1 "$bin/bench_round" --benchmark_format=json >"$logs/round.json" 2>"$logs/round.err"
  frame=$(gfield round BM_ClassicBusiestFrame/iterations:600/manual_time frame_ms)
  share=$(gfield round BM_ClassicBusiestFrame/iterations:600/manual_time frame_share)
  put round "busiest frame, 2 cores, ms; share of 1/60 s" "$(calc "$frame")" "16.667" "$(calc "$share")" 0.5 le
fi

echo
echo "load at the end: $(uptime | sed 's/.*load average: //')"
printf '%-10s | %-44s | %12s | %12s | %7s | %5s | %s\n' row figure ours peer ratio goal met
cat "$table"
