#!/usr/bin/env bash
# Sets up, builds and starts Trawler together with the practice target to hook.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only what runs here: the window, the command line and the practice target (the tests and
# benchmarks are scripts/test.sh's).
scripts/build.sh build --target trawler trawler-cli trawler-practice

# Without a display there is no window to open: show the same work from the command line.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec scripts/walkthrough.sh
fi

# The practice game runs beside the window and keeps this terminal as its console (a script's
# background job reads /dev/null unless told otherwise); it stops when Trawler closes.
if [ -t 0 ]; then
    build/practice/trawler-practice <&0 &
else
    build/practice/trawler-practice </dev/null &
fi
practice=$!
trap 'kill "$practice" 2>/dev/null || true' EXIT
echo "Practice target running as process $practice; its presets are in practice/presets/."
if [ -t 0 ]; then
    echo "Type its commands here while the window runs: status, lose, coins N, pause, resume."
fi
build/src/trawler "$@" </dev/null
