#!/usr/bin/env bash
# Runs the fuzz targets built in FUZZ_DIR (the named ones, else every one) for
# SECONDS seconds each, from a working corpus seeded with the writer's seeds
# and the committed crash corpus (tests/fuzz/corpus/<target>/). Inputs that
# fail land in FUZZ_DIR/crashes/<target>/; add them to the committed corpus
# once mended. FUZZ_JOBS targets run at once (default 1); each one's output
# goes to FUZZ_DIR/logs/<target>.log, and its final figures are printed.
set -euo pipefail
if [ $# -lt 2 ] || [ "$1" = "--help" ]; then
  echo "usage: $0 FUZZ_DIR SECONDS [TARGET...]"
  echo "Runs each fuzz target (e.g. savegame) for SECONDS; FUZZ_JOBS of them at once."
  [ "${1:-}" = "--help" ] && exit 0 || exit 2
fi
dir=$1
seconds=$2
shift 2
jobs=${FUZZ_JOBS:-1}
root="$(cd "$(dirname "$0")/.." && pwd)"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for target in "$dir"/fuzz_*; do
    [ -x "$target" ] || continue
    case "$target" in *_seeds) continue ;; esac
    names+=("${target##*/fuzz_}")
  done
fi
for name in "${names[@]}"; do
  [ -x "$dir/fuzz_$name" ] || { echo "no fuzz target $name in $dir" >&2; exit 2; }
done

run() {
  local name=$1
  local corpus="$dir/corpus/$name" crashes="$dir/crashes/$name" log="$dir/logs/$name.log"
  mkdir -p "$corpus" "$crashes" "$dir/logs"
  [ -x "$dir/fuzz_${name}_seeds" ] && "$dir/fuzz_${name}_seeds" "$corpus"
  [ -d "$root/tests/fuzz/corpus/$name" ] && cp -n "$root/tests/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  "$dir/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1
}

status=0
pids=()
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "== fuzz_$name for ${seconds}s (log: $dir/logs/$name.log)"
  run "$name" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

# Each target's figures: its last coverage line and the final statistics.
# A log holds raw bytes of the inputs, so grep reads it as text (-a).
for name in "${names[@]}"; do
  log="$dir/logs/$name.log"
  echo "== fuzz_$name"
  grep -a -E '^#[0-9]+' "$log" | tail -n 1 || true
  grep -a -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  grep -a -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$log" || true
done
exit $status
