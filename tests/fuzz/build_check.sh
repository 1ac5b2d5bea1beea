#!/bin/sh
# Configures the fuzz project with clang into FOLDER and compiles one of its
# targets (the ini target, which links the whole runtime), unoptimised: a
# change that `make fuzz` could no longer build fails here. Nothing is run.
set -eu
if [ $# -ne 4 ]; then
  echo "usage: $0 SOURCE_ROOT FOLDER CLANG CLANG++" >&2
  exit 2
fi
root=$1
dir=$2
for compiler in "$3" "$4"; do
  if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "the fuzz project needs clang: $compiler not found (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
cmake -S "$root/tests/fuzz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_COMPILER="$3" -DCMAKE_CXX_COMPILER="$4" >/dev/null
cmake --build "$dir" --target fuzz_ini -j 2
