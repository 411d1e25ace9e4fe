#!/usr/bin/env bash
# Makes the README's pictures again: the GUI test grabs every tab hooked to the practice target
# after one search, offscreen, into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build --target trawler_main_window_tests trawler-practice
mkdir -p docs/screenshots
# A desktop's 1920 x 1080 screen, so the window opens at its own first size.
TRAWLER_SCREENSHOTS="$PWD/docs/screenshots" \
    QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/gui/screen-1920x1080.json" \
    build/tests/trawler_main_window_tests screenshotsOfEveryTab
ls docs/screenshots
