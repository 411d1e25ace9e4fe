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

# The practice game runs on its own; stop it when Trawler closes.
build/practice/trawler-practice </dev/null &
practice=$!
trap 'kill "$practice" 2>/dev/null || true' EXIT
echo "Practice target running as process $practice; its presets are in practice/presets/."
build/src/trawler "$@"
