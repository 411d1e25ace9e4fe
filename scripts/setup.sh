#!/usr/bin/env bash
# Installs the Debian 12 packages Trawler builds, runs and tests with; only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
    qt6-base-dev libgl-dev libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # the benchmarks' reference, driven beside trawler-cli (bench/)
    scanmem
    # the emulator tests: their ROMs, the emulators, a display (RetroArch without the GameMode
    # and extra fonts it recommends; its assets still bring fonts of their own)
    binutils-arm-none-eabi mgba-sdl mgba-qt mednafen desmume retroarch libretro-mgba
    libretro-desmume xvfb
    # Nintendo 64 and PlayStation: the assemblers of their test programs, Mupen64Plus with one
    # plugin of each kind it depends on (named, so apt takes no "-all" bundle), PCSX-R
    binutils-mips-linux-gnu binutils-mipsel-linux-gnu
    mupen64plus-ui-console libmupen64plus2 mupen64plus-rsp-hle mupen64plus-audio-sdl
    mupen64plus-input-sdl mupen64plus-video-glide64mk2 pcsxr
    # the Debian package: its dependencies (dpkg-shlibdeps), its lint, the checks of its menu
    # entry, metadata and manual pages
    dpkg-dev lintian desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
