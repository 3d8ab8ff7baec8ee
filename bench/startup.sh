#!/usr/bin/env bash
# Times how long the main window takes to appear against a bare Qt main
# window with a menu and a text area, on an X server and window manager of
# its own, starts interleaved; prints both medians and their ratio, and the
# unique memory of each once it has settled.
#
#   bench/startup.sh [RUNS]        RUNS defaults to 9 (at least 7)
#   RULEWEAVE_BENCH_PROGRAM=path   times another build of the program
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-9}
[ "$runs" -ge 7 ] || { echo "at least 7 runs" >&2; exit 2; }

./scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build-bench -j 2 --target ruleweave minimal_window startup_watch >/dev/null
program=${RULEWEAVE_BENCH_PROGRAM:-build-bench/ui/ruleweave}
minimal=build-bench/bench/minimal_window
watch=build-bench/bench/startup_watch

# A display nobody uses, with its own window manager.
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
export DISPLAY=":$display"
work=$(mktemp -d)
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $openbox $xvfb 2>/dev/null; rm -rf "$work"' EXIT
openbox=
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.05
done
openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
sleep 1

# The program's settings file lives beside it; a copy in the work folder
# keeps the build's own settings untouched and every start the same.
cp "$program" "$work/ruleweave"
cp "$(dirname "$program")/ruleweave_browser.so" "$work/"
unset QT_QPA_PLATFORM

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
visible() { "$watch" -- "$@" | sed -n 's/^visible_ms=//p'; }

# One start of each first, not counted: the disk cache is warm for both.
visible "$minimal" >/dev/null
visible "$work/ruleweave" >/dev/null
for i in $(seq "$runs"); do
    visible "$minimal" >>"$work/minimal.txt"
    visible "$work/ruleweave" >>"$work/ruleweave.txt"
done
minimalMs=$(median <"$work/minimal.txt")
programMs=$(median <"$work/ruleweave.txt")
echo "starts of each: $runs"
echo "minimal window   (ms): $(tr '\n' ' ' <"$work/minimal.txt")"
echo "ruleweave        (ms): $(tr '\n' ' ' <"$work/ruleweave.txt")"
echo "median minimal window: ${minimalMs} ms"
echo "median ruleweave:      ${programMs} ms"
awk -v p="$programMs" -v m="$minimalMs" 'BEGIN { printf "ratio: %.2f\n", p / m }'

# Unique memory (private pages of the program and all its processes), 5 s
# after the window appeared, when the pane has loaded its page.
memory() { "$watch" --settle-ms 5000 -- "$@" | sed -n 's/^unique_kib=//p'; }
echo "unique memory, minimal window: $(memory "$minimal") KiB"
echo "unique memory, ruleweave:      $(memory "$work/ruleweave") KiB"
