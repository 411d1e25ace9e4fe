#!/usr/bin/env bash
# Builds counter.exe (a PS-X EXE) from counter.s with Debian's binutils-mipsel-linux-gnu.
# Usage: build.sh OUTPUT.exe CODE_SIZE_IN_BYTES  (a multiple of 2048, at least 2048)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
size="$2"
[ $((size % 2048)) -eq 0 ] && [ "$size" -ge 2048 ] || { echo "size must be a multiple of 2048" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mipsel-linux-gnu-as -EL -march=r3000 -mabi=32 --defsym TEXT_SIZE="$size" -o "$work/counter.o" \
    "$here/counter.s"
# The header is not loaded; it is linked 2048 bytes below the code so the code lands at 0x80010000.
mipsel-linux-gnu-ld -EL -Ttext=0x8000F800 -e _start -o "$work/counter.elf" "$work/counter.o"
mipsel-linux-gnu-objcopy -O binary -j .text "$work/counter.elf" "$work/exe.bin"
mv "$work/exe.bin" "$out"
