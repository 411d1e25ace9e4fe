#!/usr/bin/env bash
# Builds counter.nds from counter.s with Debian's binutils-arm-none-eabi.
# Usage: build.sh OUTPUT.nds [SIZE_IN_BYTES]  (the ROM is padded with 0xFF to SIZE)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
size="${2:-0}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
arm-none-eabi-as -mcpu=arm946e-s -o "$work/counter.o" "$here/counter.s"
arm-none-eabi-ld -Ttext=0 -e _start -o "$work/counter.elf" "$work/counter.o"
arm-none-eabi-objcopy -O binary "$work/counter.elf" "$work/rom.bin"
have=$(stat -c %s "$work/rom.bin")
if [ "$size" -gt 0 ]; then
    [ "$have" -le "$size" ] || { echo "ROM is $have bytes, more than $size" >&2; exit 1; }
    head -c $((size - have)) /dev/zero | tr '\0' '\377' >>"$work/rom.bin"
fi

# Little-endian bytes of a number at an offset of the ROM.
put() {
    local at=$1 value=$2 count=$3 bytes="" i
    for ((i = 0; i < count; i++)); do
        bytes+=$(printf '\\x%02x' $(((value >> (8 * i)) & 0xFF)))
    done
    printf "$bytes" | dd of="$work/rom.bin" bs=1 seek=$((at)) conv=notrunc status=none
}
put 0x80 "$have" 4
# The header check: CRC-16 (reflected 0x8005, start 0xFFFF) of the bytes before it.
crc=0xFFFF
for b in $(od -An -tu1 -v -N 0x15E "$work/rom.bin"); do
    crc=$((crc ^ b))
    for ((i = 0; i < 8; i++)); do
        if ((crc & 1)); then crc=$(((crc >> 1) ^ 0xA001)); else crc=$((crc >> 1)); fi
    done
done
put 0x15E "$crc" 2
mv "$work/rom.bin" "$out"
