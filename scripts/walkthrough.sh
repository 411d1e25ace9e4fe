#!/usr/bin/env bash
# A headless walkthrough: find the practice target's lives with trawler-cli, freeze them, read
# them back. Run after a build (scripts/run.sh runs it when there is no display), or with the
# prefix of an installed Trawler (scripts/walkthrough.sh /usr) to run the installed programs.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/src/trawler-cli
game=build/practice/trawler-practice
presets=practice/presets
if [ $# -gt 0 ]; then
    cli=$1/bin/trawler-cli
    game=$1/libexec/trawler/trawler-practice
    presets=$1/share/trawler/presets
fi
work=$(mktemp -d)
trap 'kill "$practice" 2>/dev/null || true; rm -rf "$work"' EXIT

# The game takes its commands from a pipe we keep open, so we can make it lose a life.
mkfifo "$work/game"
"$game" --paused <"$work/game" >/dev/null &
practice=$!
exec 3>"$work/game"
sleep 0.5

step() { printf '\n$ %s\n' "$*"; "$@"; }
step "$cli" hook --preset "$presets/practice-le.preset" --pid "$practice"
# --new: a chain of an earlier run (of this walkthrough, or of the window) is not continued.
step "$cli" search "Known Value" 3 --size 1 --new --pid "$practice"
printf '\n(the game loses a life)\n'
echo lose >&3
step "$cli" search "Known Value" 2 --size 1 --pid "$practice"
step "$cli" results --view dec
# Addresses as results prints them: hexadecimal, with or without 0x.
step "$cli" write 00001000 99 --size 1 --pid "$practice"
step "$cli" read 00001000 --size 1 --pid "$practice"
printf '\nThe lives live at 00001000. Run %s on a desktop for the window.\n' "${cli%-cli}"
