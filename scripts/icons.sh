#!/usr/bin/env bash
# Draws the icon's PNG sizes again from dist/icons/trawler.svg (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../dist/icons"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" trawler.svg -o "trawler-$size.png"
done
