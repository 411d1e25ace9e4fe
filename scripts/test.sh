#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and GUI tests (offscreen), the core tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded run. The
# Debian package is built from the first build and checked (scripts/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== unit and GUI tests"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the Debian package"
scripts/check-package.sh

echo "== core tests under ASan+UBSan"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTRAWLER_SANITIZE=ON -DTRAWLER_GUI=OFF \
    -DTRAWLER_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets"
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRAWLER_FUZZ=ON
runs=${TRAWLER_FUZZ_RUNS:-20000}
for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    # Whole records as seeds, so the fuzzer starts from files of the right length; and records
    # followed by an extension block holding one pointer path (slot 0, or the working preset).
    block() {
        printf 'TRWX\x01\0\0\0\x28\0\0\0\x01\0\0\0%b\x03\0\0\0\x18\x40\0\0\0\0\0\0' "$1"
        printf '\x04\0\0\0core\x01\0\0\0\0\0\0\0\0\0\0\0'
    }
    case "$name" in
        fuzz_config)
            head -c 237384 /dev/zero | tr '\0' 'A' >"$corpus/whole"
            { head -c 237384 /dev/zero; block '\xff\xff\xff\xff'; } >"$corpus/extended"
            ;;
        fuzz_preset)
            head -c 2344 /dev/urandom >"$corpus/whole"
            { head -c 2344 /dev/zero; block '\0\0\0\0'; } >"$corpus/extended"
            ;;
        fuzz_cheat_db) printf 'P' >"$corpus/patched" ;;
        fuzz_parse_code) printf '\00180123456 0063\n50000302 0001\n81100000 0005' >"$corpus/n64" ;;
        fuzz_cheat_files)
            printf '\001\000cheats = 1\ncheat0_desc = "A"\ncheat0_code = "80123456 0001+D0100000 0002"\ncheat0_enable = true\n' >"$corpus/cht"
            printf '\001\001crc 1-2-C:45\ngn game\n cn A\n  cd note\n  80123456 0001\n' >"$corpus/mupen"
            printf '\002\002[*A]\n80012345 0063\n[B]\nD0012000 0001\n80012002 0005\n' >"$corpus/pcsxr"
            printf '\004\003!GSAv1 raw\n# A\n02000008 0000004D\n!disabled\n# B\n02000010:55\n' >"$corpus/mgba"
            ;;
        fuzz_pointer_paths)
            printf 'trawler-paths 1\nfound-in 1\nchecked-in 0\nvalue 7F0000001000\n' >"$corpus/two"
            printf 'console 00001000\nsystem 0\nram-start 7F0000000000\npaths 2\n' >>"$corpus/two"
            printf '1 [libcore.so+0x4018]+0x0\n2 [[<executable>+0x20]+0x10]-0x8\n' >>"$corpus/two"
            ;;
    esac
    # Whole-record targets write 0.2 to 1.7 MB per run: fewer runs keep them to a minute or two.
    n=$runs
    case "$name" in
        fuzz_cheat_db) n=$((runs / 10)) ;;
        fuzz_config) n=$((runs / 4)) ;;
    esac
    echo "-- $name: $n runs"
    log="$corpus.log"
    if ! "$target" -runs="$n" -max_len=240000 -rss_limit_mb=4096 "$corpus" >"$log" 2>&1; then
        tail -n 60 "$log"
        exit 1
    fi
    tail -n 1 "$log"
    rm -rf "$corpus" "$log"
done
echo "== all tests passed"
