#!/usr/bin/env bash
# The window at its limits: the program converts the largest table it
# accepts given on its command line: 4999 records x 255 fields, each field 50
# bytes, as much as the window reads of a file (64 MiB; a larger file is
# refused as one it cannot process),
# then the whole text is selected and copied (コピー), saved (保存, through the
# save dialog) and the conversion undone (元に戻す), on an X server and window
# manager of its own, while bench/startup_watch sends the window a
# _NET_WM_PING every 10 ms and times each answer. Prints the longest answer
# and when it was asked, when each step began, the resident memory at the
# end (after the undo) and the peak resident memory of the whole run.
# Targets: no answer later than 1 s; after the undo, resident memory within
# 1.5 x a fresh window's plus the text left, which is none: the program was
# started with an empty text area.
#
#   bench/window-limits.sh
#   RECORDS=4999 FIELDS=40 BYTES=40 bench/window-limits.sh   (a smaller table)
#   PROGRAM=path/to/ruleweave WATCH=path/to/startup_watch bench/window-limits.sh
#   STEP_S=20   seconds given to each step (the conversion, the copy, the save)
set -euo pipefail
cd "$(dirname "$0")/.."

records=${RECORDS:-4999}
fields=${FIELDS:-255}
bytes=${BYTES:-50}
step_s=${STEP_S:-20}
program=${PROGRAM:-build/ui/ruleweave}
watch=${WATCH:-build/bench/startup_watch}
for tool in "$program" "$watch"; do
    [ -x "$tool" ] || { echo "no $tool: build it first (or PROGRAM=, WATCH=)" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/table.csv" "$records" "$fields" "$bytes" <<'EOF'
import sys

path, records, fields, size = sys.argv[1], *map(int, sys.argv[2:])
with open(path, "w", encoding="ascii", newline="\n") as out:
    for record in range(records):
        cell = (f"r{record}-" * size)[:size]
        out.write(",".join([cell] * fields) + "\n")
EOF
echo "== table: $records records x $fields fields x $bytes bytes, $(wc -c <"$work/table.csv") bytes"

FIRST_DISPLAY=${FIRST_DISPLAY:-70} source scripts/x-session.sh
# The program keeps its settings file beside itself: a copy of its own.
mkdir -p "$work/program"
cp "$program" "$work/program/ruleweave"
plugin="$(dirname "$program")/ruleweave_browser.so"
[ ! -f "$plugin" ] || cp "$plugin" "$work/program/"

# A fresh window first: its memory is the floor.
"$watch" --watch-ms 3000 -- "$work/program/ruleweave" >"$work/fresh.txt"
fresh_kib=$(sed -n 's/^rss_kib=//p' "$work/fresh.txt")

start=$(date +%s.%N)
since() { awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.1f", n - s }'; }
/usr/bin/time -f "%M" -o "$work/peak.txt" \
    "$watch" --watch-ms $((5 * step_s * 1000)) --timeout-ms 60000 -- \
    "$work/program/ruleweave" "$work/table.csv" >"$work/watch.txt" &
watcher=$!
steps=()
window=
for _ in $(seq 600); do
    window=$(xdotool search --name "table.csv" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; kill "$watcher"; exit 1; }
steps+=("conversion at $(since) s")
sleep "$step_s"
steps+=("コピー at $(since) s")
xdotool windowactivate --sync "$window" key ctrl+a key ctrl+c
sleep "$step_s"
steps+=("保存 at $(since) s")
xdotool windowactivate --sync "$window" key ctrl+s
sleep 2
xdotool type --delay 20 "$work/saved.txt"
xdotool key Return
sleep "$step_s"
steps+=("元に戻す at $(since) s")
xdotool windowactivate --sync "$window" key ctrl+z
wait "$watcher"

echo "== steps (seconds after the start)"
printf '  %s\n' "${steps[@]}"
longest=$(sed -n 's/^longest_answer_ms=//p' "$work/watch.txt")
at=$(sed -n 's/^longest_answer_at_ms=//p' "$work/watch.txt")
end_kib=$(sed -n 's/^rss_kib=//p' "$work/watch.txt")
peak_kib=$(cat "$work/peak.txt")
saved=$( [ -f "$work/saved.txt" ] && wc -c <"$work/saved.txt" || echo 0)
echo "== the window"
echo "  longest unanswered ping: $longest ms, asked $at ms after the window appeared"
echo "  $(sed -n 's/^pings=//p' "$work/watch.txt" | sed 's/^/pings sent /')"
echo "  saved file: $saved bytes"
echo "  resident memory: fresh window $fresh_kib KiB, after the undo $end_kib KiB, peak $peak_kib KiB"
awk -v l="$longest" -v e="$end_kib" -v f="$fresh_kib" 'BEGIN {
    printf "  targets: longest answer <= 1000 ms: %s; after the undo <= 1.5 x a fresh window (the text left is empty): %s\n",
        (l <= 1000 ? "met" : "NOT met"), (e <= 1.5 * f ? "met" : "NOT met") }'
