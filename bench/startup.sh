#!/usr/bin/env bash
# Starts the program and a bare Qt main window with a menu and a text area
# (bench/minimal_window.cpp) in turns, on an X server and window manager of
# their own, and reports for each, as medians over the starts:
#   - how long the window takes to appear;
#   - the longest time the window takes to answer the window system in its
#     first 5 s (a _NET_WM_PING sent every 10 ms, timed to its answer);
#   - the resident and the unique memory of the program and every process it
#     started, 5 s after the window appeared;
# then the processes of one start of each, one by one.
#
#   bench/startup.sh [RUNS]          RUNS defaults to 9 (at least 7)
#   RULEWEAVE_BENCH_PROGRAM=path     the program to measure (default: this build)
#   BEFORE=path/to/older/ruleweave   an older build beside it, in the same turns
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-9}
[ "$runs" -ge 7 ] || { echo "at least 7 runs" >&2; exit 2; }

./scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build-bench -j 2 --target ruleweave ruleweave_browser minimal_window startup_watch >/dev/null
program=${RULEWEAVE_BENCH_PROGRAM:-build-bench/ui/ruleweave}
minimal=build-bench/bench/minimal_window
watch=build-bench/bench/startup_watch

# A display nobody uses, with its own window manager.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FIRST_DISPLAY=90 source scripts/x-session.sh

# Each program runs as a copy in a folder of its own, where it keeps its
# settings file: the build's own settings stay untouched, every start the same.
copy() {
    mkdir -p "$work/$1"
    cp "$2" "$work/$1/ruleweave"
    local plugin
    plugin="$(dirname "$2")/ruleweave_browser.so"
    [ ! -f "$plugin" ] || cp "$plugin" "$work/$1/"
    echo "$work/$1/ruleweave"
}
names=(minimal ruleweave)
commands=("$minimal" "$(copy ruleweave "$program")")
if [ -n "${BEFORE:-}" ]; then
    names+=(before)
    commands+=("$(copy before "$BEFORE")")
fi

# One start of each first, not counted: the disk cache is warm for all.
for command in "${commands[@]}"; do
    "$watch" -- "$command" >/dev/null
done
for run in $(seq "$runs"); do
    for i in "${!names[@]}"; do
        "$watch" --watch-ms 5000 -- "${commands[$i]}" >"$work/${names[$i]}.$run.txt"
    done
done

value() { sed -n "s/^$1=//p" "$work/$2".*.txt; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
row() {
    local label=$1 key=$2 name
    printf '%-44s' "$label"
    for name in "${names[@]}"; do
        printf '%16s' "$(value "$key" "$name" | median)"
    done
    printf '\n'
}
processes() { grep -c '^process=' "$1"; }

echo "starts of each: $runs; medians; 'ruleweave' is $program${BEFORE:+, 'before' is $BEFORE}"
printf '%-44s' ""
printf '%16s' "${names[@]/minimal/minimal window}"
printf '\n'
row "window appears (ms)" visible_ms
row "longest answer to a ping, first 5 s (ms)" longest_answer_ms
row "  asked at (ms after the window appeared)" longest_answer_at_ms
row "resident memory, all processes, 5 s (KiB)" rss_kib
row "unique memory, all processes, 5 s (KiB)" unique_kib
printf '%-44s' "worst longest answer over the starts (ms)"
for name in "${names[@]}"; do
    printf '%16s' "$(value longest_answer_ms "$name" | sort -n | tail -1)"
done
printf '\n'
printf '%-44s' "processes"
for name in "${names[@]}"; do
    printf '%16s' "$(processes "$work/$name.1.txt")"
done
printf '\n'
awk -v p="$(value rss_kib ruleweave | median)" -v m="$(value rss_kib minimal | median)" \
    'BEGIN { printf "resident memory, ruleweave / minimal window: %.2f\n", p / m }'
awk -v p="$(value longest_answer_ms ruleweave | median)" \
    -v m="$(value longest_answer_ms minimal | median)" \
    'BEGIN { printf "longest answer, ruleweave / minimal window: %.2f\n", p / m }'
for name in "${names[@]}"; do
    echo "processes of $name, first counted start:"
    sed -n 's/^process=/  /p' "$work/$name.1.txt"
done
