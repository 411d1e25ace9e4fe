#!/usr/bin/env bash
# Trawler beside scanmem on the same practice target in the same run: a first known-value scan
# of 512 MiB of RAM, and an unknown-value snapshot followed by "changed". Times are wall clock,
# memory is peak resident (GNU time). Needs a build (scripts/build.sh build) and scanmem
# (apt-get install scanmem); not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
size=$((512 << 20))
work=$(mktemp -d)
trap 'kill "$practice" 2>/dev/null || true; rm -rf "$work"' EXIT
build/practice/trawler-practice --paused --ram-size "$size" </dev/null >/dev/null 2>&1 &
practice=$!
sleep 1
cp build/src/trawler-cli "$work/"
cli="$work/trawler-cli"
"$cli" hook --preset practice/presets/practice-le.preset --pid "$practice" >/dev/null
# The preset names 8 MiB; this run's RAM is 512 MiB.
python3 - "$work/Trw.cfg" "$size" <<'PY'
import struct, sys
path, size = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, 'rb').read())
struct.pack_into('<I', data, 68 + 2320, size - 1)  # CurrPreset.RamSize
open(path, 'wb').write(data)
PY

measure() {  # label, command...
    local label=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    read -r seconds kib <"$work/time"
    printf '%-44s %8.2f s %8d MiB\n' "$label" "$seconds" $((kib / 1024))
}

echo "RAM: $((size >> 20)) MiB; peak memory is the tool's own resident size"
measure "trawler-cli: Known Value 3 (new chain)" \
    "$cli" search "Known Value" 3 --size 1 --pid "$practice"
measure "scanmem: 3 (first scan)" \
    scanmem -p "$practice" -c "option region_scan_level 3;option scan_data_type int8;3;exit"
measure "trawler-cli: Initial Dump, then Not Equal To" \
    sh -c "'$cli' search 'Initial Dump' --size 1 --pid $practice &&
           '$cli' search 'Not Equal To' --size 1 --pid $practice"
measure "scanmem: snapshot, then changed" \
    scanmem -p "$practice" -c "option region_scan_level 3;option scan_data_type int8;snapshot;!=;exit"
