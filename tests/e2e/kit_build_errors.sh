#!/bin/sh
# Faults in compiled game code that stop the build with a message naming
# them: an asset name the content source does not have, a collision event
# with an object the content does not have, and an event number out of
# range. Each snippet is compiled against the real kit and content headers.
# Usage: kit_build_errors.sh SOURCE_DIR CXX
set -u
src=$1
cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect_error NAME WORD: the snippet on standard input must fail to compile
# with WORD in the compiler's message.
expect_error() {
    cat >"$work/$1.cpp"
    if "$cxx" -std=c++20 -fsyntax-only -I"$src/runtime" -I"$src/runtime/Files" -I"$src/runtime/Platform" \
        -I"$src/game" "$work/$1.cpp" >"$work/$1.log" 2>&1; then
        echo "$1: compiled, but should not have"
        failed=1
    elif ! grep -q "$2" "$work/$1.log"; then
        echo "$1: the message does not name $2:"
        head -20 "$work/$1.log"
        failed=1
    fi
}

# The same kit and content compile when nothing is wrong.
cat >"$work/sound.cpp" <<'CODE'
#include "Code/ZK_Kit.h"
#include "content/Game_Assets.h"
ZK_BUILTIN_VARIABLE(x)
ZK_EVENT(o_Saw, Collision(o_Wall)) { fn.self[var::x] = 0; }
int pixel_sprite() { return spr::s_Pixel.Index(); }
CODE
if ! "$cxx" -std=c++20 -fsyntax-only -I"$src/runtime" -I"$src/runtime/Files" -I"$src/runtime/Platform" \
    -I"$src/game" "$work/sound.cpp" >"$work/sound.log" 2>&1; then
    echo "the sound snippet did not compile:"
    head -20 "$work/sound.log"
    failed=1
fi

expect_error missing_asset s_NoSuchSprite <<'CODE'
#include "Code/ZK_Kit.h"
#include "content/Game_Assets.h"
int f() { return spr::s_NoSuchSprite.Index(); }
CODE

expect_error missing_collision_object o_NoSuchObject <<'CODE'
#include "Code/ZK_Kit.h"
#include "content/Game_Assets.h"
ZK_EVENT(o_Saw, Collision(o_NoSuchObject)) {}
CODE

expect_error alarm_out_of_range EventNumberOutOfRange <<'CODE'
#include "Code/ZK_Kit.h"
ZK_EVENT(o_Saw, Alarm(12)) {}
CODE

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "kit build errors: ok"
