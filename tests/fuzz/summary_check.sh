#!/bin/sh
# scripts/fuzz.sh on a stand-in target whose log holds raw bytes (as a
# libFuzzer log does when it prints an input): the summary still gives the
# last coverage line and the final statistics.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/fuzz_standin" <<'TARGET'
#!/bin/sh
printf 'INFO: Seed: 1\n'
printf 'MS: 1 ChangeByte-; base unit: 0\n\000\001\377raw\n'
printf '#42\tDONE   cov: 7 ft: 9 corp: 3/12b\n'
printf 'stat::number_of_executed_units: 42\n'
printf 'stat::peak_rss_mb: 30\n'
TARGET
chmod +x "$dir/fuzz_standin"
out=$(bash "$root/scripts/fuzz.sh" "$dir" 1 standin 2>&1) || true
fail=0
for line in '#42	DONE   cov: 7 ft: 9 corp: 3/12b' 'stat::number_of_executed_units: 42' 'stat::peak_rss_mb: 30'; do
  if ! printf '%s\n' "$out" | grep -qxF "$line"; then
    echo "the summary lacks: $line"
    fail=1
  fi
done
[ $fail -eq 0 ] || printf 'summary:\n%s\n' "$out"
exit $fail
