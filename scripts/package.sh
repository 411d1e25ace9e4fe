#!/usr/bin/env bash
# Builds the Debian package of Trawler (the programs, the practice target, the menu entry, icons,
# manual pages) into build/trawler_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build --target trawler trawler-cli trawler-practice trawler_dist
rm -f build/trawler_*.deb
(cd build && cpack -G DEB) | grep -v '^CPack: - ' || true
ls build/trawler_*.deb
