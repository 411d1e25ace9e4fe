#!/usr/bin/env bash
# Checks the Debian package made from build/ (run after a build of everything): lints it,
# validates its desktop entry, metadata and manual pages, and runs the command-line walkthrough
# from it unpacked into a temporary root, with a temporary home for its settings, so nothing
# under /usr or ~ is touched. With CI=true (as root) it also installs it, runs the walkthrough
# from /usr/bin, removes it and checks that nothing of it is left.
set -euo pipefail
cd "$(dirname "$0")/.."
rm -f build/trawler_*.deb
(cd build && cpack -G DEB) | grep -v '^CPack: - ' || true
deb=$(ls build/trawler_*.deb)
echo "$deb: $(du -k "$deb" | cut -f1) KiB"
lintian --fail-on error "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings"
        exit 1
    fi
done
XDG_CONFIG_HOME="$root/home/config" XDG_DATA_HOME="$root/home/data" \
    scripts/walkthrough.sh "$root/usr"
if [ -n "$(find "$root/usr" -name Trw.cfg -o -name Searches)" ]; then
    echo "the unpacked programs wrote beside themselves"
    exit 1
fi

if [ "${CI:-}" = "true" ]; then
    echo "== installing $deb"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -q -y --no-install-recommends "./$deb"
    XDG_CONFIG_HOME="$root/installed/config" XDG_DATA_HOME="$root/installed/data" \
        scripts/walkthrough.sh /usr
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -q -y --purge trawler
    left=$(dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' |
        grep -E '/trawler|trawler[^/]*$' | while read -r path; do
            if [ -e "$path" ]; then echo "$path"; fi
        done)
    if [ -n "$left" ]; then
        printf 'left behind after removal:\n%s\n' "$left"
        exit 1
    fi
    echo "removed; nothing of it is left in /usr"
fi
