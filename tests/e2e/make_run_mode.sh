#!/bin/sh
# `make run` picks its mode from the display: a window where $DISPLAY or
# $WAYLAND_DISPLAY is set, headless where neither is; ARGS=-headless forces
# headless once. Checked on the command make would run (make -n).
set -eu
cd "$(dirname "$0")/../.."
fail=0
check() {  # expected-flags, then the environment and make arguments
    want="$1"; shift
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" make -s -n run | tail -n 1 | sed 's/^.*zentrik//' | xargs)
    if [ "$got" != "$want" ]; then echo "make run with $*: flags '$got', expected '$want'"; fail=1; fi
}
check ""                    DISPLAY=:0
check ""                    WAYLAND_DISPLAY=wayland-0
check "-headless"
check "-headless"           DISPLAY=:0 ARGS=-headless
check "-headless -noaudio"  ARGS="-headless -noaudio"
check "-headless -noaudio"  ARGS=-noaudio
exit $fail
