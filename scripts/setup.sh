#!/usr/bin/env bash
# Installs the Debian 12 packages Trawler builds, runs and tests with; only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
    qt6-base-dev libgl-dev libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # the emulator tests: their ROMs, the emulators, a display (RetroArch without the GameMode
    # and extra fonts it recommends; its assets still bring fonts of their own)
    binutils-arm-none-eabi mgba-sdl mgba-qt mednafen desmume retroarch libretro-mgba
    libretro-desmume xvfb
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
