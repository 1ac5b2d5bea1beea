#!/usr/bin/env bash
# Builds the sanitizer configuration and runs every test (`make test`), then
# prints one line with the minutes the build and the tests took, wall clock
# and processor time, so each log shows the cost.
# Usage: scripts/test.sh [BUILD_DIR [JOBS]]
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: $0 [BUILD_DIR [JOBS]]"
  echo "Builds the sanitizer configuration in BUILD_DIR (build-test) with JOBS jobs (all cores) and runs every test."
  exit 0
fi
dir=${1:-build-test}
jobs=${2:-$(nproc)}

# Processor seconds of the finished children so far (user + system), from
# the shell's own `times` (a subshell would count only its own children).
cpu_seconds() {
  times >"$times_file"
  tail -n 1 "$times_file" | awk '{
    total = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
    printf "%.0f", total }'
}
times_file=$(mktemp)
trap 'rm -f "$times_file" "$times_file.built" "$times_file.end"' EXIT
minutes() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'; }

start=$(date +%s)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRIK_SANITIZE=ON -DZENTRIK_TESTS=ON -DZENTRIK_WERROR=ON
cmake --build "$dir" -j "$jobs"
built=$(date +%s)
cpu_seconds >"$times_file.built"; built_cpu=$(cat "$times_file.built")
# CTest runs tests side by side as far as the cores each declares
# (PROCESSORS) allow, counting at least four: on two cores a test process
# leaves part of the second idle, and two shards side by side took three
# quarters of the time they took one after the other.
test_jobs=$(( jobs > 4 ? jobs : 4 ))
status=0
(cd "$dir" && ctest --output-on-failure -j "$test_jobs") || status=$?
end=$(date +%s)
cpu_seconds >"$times_file.end"; end_cpu=$(cat "$times_file.end")
echo "make test: build $(minutes $((built - start))) min ($(minutes "$built_cpu") CPU-min)," \
  "tests $(minutes $((end - built))) min ($(minutes $((end_cpu - built_cpu))) CPU-min) on $jobs jobs"
exit $status
