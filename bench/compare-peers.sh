#!/usr/bin/env bash
# Times ruleweave-cli against two peers on the same table in one hyperfine run:
# a generated CSV of 4999 records x 10 fields (Japanese text, half-width
# katakana, ASCII words, integers, decimals), Shift_JIS for ruleweave-cli and
# UTF-8 for the peers. Prints each command's time, the ratios, and the peak
# memory of one ruleweave-cli run.
#
#   bench/compare-peers.sh            RUNS=50 bench/compare-peers.sh
#   BUILD_DIR=build-other bench/compare-peers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-bench}
runs=${RUNS:-30}
records=4999

# The peers and the timers are Debian packages; install only what is missing.
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v mlr >/dev/null || missing+=(miller)
command -v column >/dev/null || missing+=(bsdextrautils)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
fi

echo "== building ruleweave-cli (Release, $build)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRULEWEAVE_DESKTOP=OFF >/dev/null
cmake --build "$build" -j 2 --target ruleweave-cli >/dev/null
cli=$build/cli/ruleweave-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sjis=$work/table-sjis.csv
utf8=$work/table-utf8.csv
python3 bench/make_sample_csv.py "$records" "$sjis" "$utf8"
echo "== input: $records records x 10 fields, $(wc -c <"$sjis") bytes Shift_JIS," \
    "$(wc -c <"$utf8") bytes UTF-8"

# A table that does not come out whole would make the times meaningless.
lines=$("$cli" "$sjis" | wc -l)
[ "$lines" -eq $((2 * records + 1)) ] || {
    echo "ruleweave-cli printed $lines lines, expected $((2 * records + 1))" >&2
    exit 1
}

echo "== timing ($runs runs each, one hyperfine run)"
hyperfine --shell=none --warmup 5 --runs "$runs" --style basic \
    --export-json "$work/times.json" \
    --command-name ruleweave-cli "$cli $sjis" \
    --command-name mlr "mlr --icsv --opprint --barred cat $utf8" \
    --command-name column "column -t -s, $utf8"

peak_kb() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
# The smallest of a few runs: the figure barely varies, but a run can be disturbed.
rss=$(for _ in 1 2 3 4 5; do peak_kb "$cli" "$sjis"; done | sort -n | head -n 1)
mlr_rss=$(peak_kb mlr --icsv --opprint --barred cat "$utf8")

python3 - "$work/times.json" "$rss" "$mlr_rss" <<'EOF'
import json
import sys

results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rss_kb, mlr_rss_kb = int(sys.argv[2]), int(sys.argv[3])
ours = results["ruleweave-cli"]
print("== summary (mean +- stddev, median)")
for name, r in results.items():
    print(f"  {name:14} {r['mean'] * 1e3:7.2f} ms +- {r['stddev'] * 1e3:5.2f}"
          f"   median {r['median'] * 1e3:7.2f} ms")
for peer in ("mlr", "column"):
    ratio = ours["mean"] / results[peer]["mean"]
    median_ratio = ours["median"] / results[peer]["median"]
    print(f"  ruleweave-cli / {peer:6} {ratio:5.3f} (medians {median_ratio:5.3f})")
print(f"  peak RSS ruleweave-cli {rss_kb / 1024:6.2f} MiB ({rss_kb} kB), mlr {mlr_rss_kb / 1024:6.2f} MiB")
target = ours["mean"] <= results["mlr"]["mean"] / 4 and rss_kb <= 16 * 1024
print("  targets (<= 1/4 of mlr's time, <= 16 MB):", "met" if target else "NOT met")
EOF

# == The terminal layout against the desktop layout ==
# Same file, same UTF-8 output; the terminal layout measures every cell in
# display columns and its rules have one glyph per column. Target: at most
# 1.2 times the desktop layout's time.
echo "== layouts ($runs runs each, one hyperfine run)"
hyperfine --shell=none --warmup 5 --runs "$runs" --style basic \
    --export-json "$work/layouts.json" \
    --command-name desktop "$cli --layout desktop $sjis" \
    --command-name terminal "$cli --layout terminal $sjis" \
    --command-name terminal-wide "$cli --layout terminal --ambiguous-wide $sjis"
python3 - "$work/layouts.json" <<'EOF2'
import json
import sys

results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
desktop = results["desktop"]
print("== layouts summary (mean +- stddev, median)")
for name, r in results.items():
    print(f"  {name:14} {r['mean'] * 1e3:7.2f} ms +- {r['stddev'] * 1e3:5.2f}"
          f"   median {r['median'] * 1e3:7.2f} ms")
# Processor time (user + system) is steadier than the elapsed time on a busy machine.
def cpu(r):
    return r["user"] + r["system"]

for name in ("terminal", "terminal-wide"):
    ratio = results[name]["mean"] / desktop["mean"]
    median_ratio = results[name]["median"] / desktop["median"]
    cpu_ratio = cpu(results[name]) / cpu(desktop)
    print(f"  {name} / desktop {ratio:5.3f} (medians {median_ratio:5.3f},"
          f" processor time {cpu_ratio:5.3f})")
met = results["terminal"]["mean"] <= 1.2 * desktop["mean"]
print("  target (terminal <= 1.2 x desktop):", "met" if met else "NOT met")
EOF2
