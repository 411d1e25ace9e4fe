#!/usr/bin/env bash
# Builds counter.gba from counter.s with Debian's binutils-arm-none-eabi.
# Usage: build.sh OUTPUT.gba [SIZE_IN_BYTES]  (the ROM is padded with 0xFF to SIZE)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
size="${2:-0}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
arm-none-eabi-as -mcpu=arm7tdmi -o "$work/counter.o" "$here/counter.s"
arm-none-eabi-ld -Ttext=0x08000000 -e _start -o "$work/counter.elf" "$work/counter.o"
arm-none-eabi-objcopy -O binary "$work/counter.elf" "$work/rom.bin"
if [ "$size" -gt 0 ]; then
    have=$(stat -c %s "$work/rom.bin")
    [ "$have" -le "$size" ] || { echo "ROM is $have bytes, more than $size" >&2; exit 1; }
    head -c $((size - have)) /dev/zero | tr '\0' '\377' >>"$work/rom.bin"
fi
mv "$work/rom.bin" "$out"
