#!/usr/bin/env bash
# Times opening the 4999-record sample into an empty text area against one
# setPlainText of the same table, on the offscreen platform, in one run.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j 2 --target bench_window_output >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_sample_csv.py 4999 "$work/sample-sjis.csv" "$work/sample-utf8.csv"

RULEWEAVE_BENCH_CSV="$work/sample-sjis.csv" QT_QPA_PLATFORM=offscreen \
    build-bench/bench/bench_window_output --benchmark_format=console | tee "$work/result.txt"

awk '/^BM_OpenIntoEmptyTextArea/ {open=$2} /^BM_SetPlainTextOfTheSameTable/ {plain=$2}
     END { if (plain > 0) printf "Open / setPlainText: %.2f\n", open / plain }' "$work/result.txt"
