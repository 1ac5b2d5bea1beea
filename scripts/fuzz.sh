#!/usr/bin/env bash
# Runs every fuzz target built in FUZZ_DIR for SECONDS seconds each, from a
# working corpus seeded with the writer's seeds and the committed crash
# corpus (tests/fuzz/corpus/<target>/). Inputs that fail land in
# FUZZ_DIR/crashes/<target>/; add them to the committed corpus once mended.
set -euo pipefail
if [ $# -ne 2 ] || [ "$1" = "--help" ]; then
  echo "usage: $0 FUZZ_DIR SECONDS"
  [ "${1:-}" = "--help" ] && exit 0 || exit 2
fi
dir=$1
seconds=$2
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
for target in "$dir"/fuzz_*; do
  [ -x "$target" ] || continue
  case "$target" in *_seeds) continue ;; esac
  name=${target##*/fuzz_}
  corpus="$dir/corpus/$name"
  crashes="$dir/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  [ -x "$dir/fuzz_${name}_seeds" ] && "$dir/fuzz_${name}_seeds" "$corpus"
  [ -d "$root/tests/fuzz/corpus/$name" ] && cp -n "$root/tests/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  echo "== fuzz_$name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" || status=1
done
exit $status
