#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the whole suite, the install and the Debian package (unpacked, never
# installed), the core and the settings again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short fuzzing run of the parser and loaders.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=2
# A compiler cache where the machine has one: rebuilds of the same sources are quick.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fuzz_seconds=${RULEWEAVE_FUZZ_SECONDS:-20}

echo "== build and test"
cmake -S . -B build -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DRULEWEAVE_DESKTOP=ON -DRULEWEAVE_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log
# Every test runs here, as root included: none may skip itself.
if grep -q '(Skipped)' build/ctest.log; then
    echo "Some tests skipped themselves; every test must run in this check."
    exit 1
fi

echo "== install and Debian package"
./scripts/check-install.sh build

echo "== core and command line under the sanitizers"
cmake -S . -B build-asan -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DRULEWEAVE_DESKTOP=OFF \
    -DRULEWEAVE_BENCH=OFF -DRULEWEAVE_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== settings, the writing of files, and window placement under the sanitizers"
cmake -S . -B build-asan-desktop -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DRULEWEAVE_DESKTOP=ON \
    -DRULEWEAVE_BENCH=OFF -DRULEWEAVE_SANITIZE=ON >/dev/null
cmake --build build-asan-desktop -j "$jobs" --target ruleweave_settings_test \
    ruleweave_hostile_settings_test ruleweave_ini_file_test ruleweave_file_replacing_test \
    ruleweave_killed_write_test ruleweave_unfinished_writes_test
# Qt and fontconfig keep caches to the end of the process: only leaks of ours would count.
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan-desktop \
    --output-on-failure -j "$jobs" -R '^(settings|hostile_settings|ini_file|file_replacing|killed_write|unfinished_writes)_test$'

echo "== fuzzing the parser, the loaders, encoding recognition and the settings reader (${fuzz_seconds} s each)"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRULEWEAVE_DESKTOP=OFF -DRULEWEAVE_BENCH=OFF -DRULEWEAVE_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
for fuzzer in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    corpus=$(mktemp -d)
    log=$(mktemp)
    echo "-- ${fuzzer##*/}"
    # A failing input is kept in the work tree (crash-*) and shown with its check.
    if ! "$fuzzer" -max_total_time="$fuzz_seconds" -max_len=4096 -print_final_stats=0 \
        "$corpus" tests/data >"$log" 2>&1; then
        grep -v '^INFO:\|^#[0-9]' "$log" | tail -n 60
        exit 1
    fi
    tail -n 1 "$log"
    rm -rf "$corpus" "$log"
done
echo "All test stages passed."
