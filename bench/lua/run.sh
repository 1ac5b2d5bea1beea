#!/usr/bin/env bash
# Runs each reference loop under Lua 5.4 and LuaJIT and prints ns per iteration.
set -euo pipefail
cd "$(dirname "$0")"
for f in *.lua; do
  for vm in lua5.4 luajit; do
    if command -v "$vm" >/dev/null; then
      "$vm" "$f" | sed "s/^/$vm  /"
    fi
  done
done
