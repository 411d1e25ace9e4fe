#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh DIR [cmake options...] [--target NAME...]
# (every target unless some are named).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
options=()
targets=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--target" ]; then
        shift
        targets=("$@")
        break
    fi
    options+=("$1")
    shift
done
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir" ${targets[@]:+--target "${targets[@]}"}
