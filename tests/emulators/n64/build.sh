#!/usr/bin/env bash
# Builds counter.z64 from counter.s with Debian's binutils-mips-linux-gnu (big-endian MIPS).
# Usage: build.sh OUTPUT.z64 SIZE_IN_BYTES  (the ROM is padded with zeros to SIZE)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
size="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mips-linux-gnu-as -EB -march=vr4300 -mabi=32 -o "$work/counter.o" "$here/counter.s"
mips-linux-gnu-ld -EB -Ttext=0xA4000000 -e _start -o "$work/counter.elf" "$work/counter.o"
mips-linux-gnu-objcopy -O binary -j .text "$work/counter.elf" "$work/rom.bin"
have=$(stat -c %s "$work/rom.bin")
[ "$have" -le 4096 ] || { echo "boot code is $have bytes, more than the 4096 the console copies" >&2; exit 1; }
truncate -s "$size" "$work/rom.bin"
mv "$work/rom.bin" "$out"
