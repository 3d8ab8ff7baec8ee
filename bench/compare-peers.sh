#!/usr/bin/env bash
# Times ruleweave-cli against two peers on the same table, in rounds of one
# hyperfine run each that interleave the commands:
# a generated CSV of 4999 records x 10 fields (Japanese text, half-width
# katakana, ASCII words, integers, decimals), in Shift_JIS and in UTF-8.
# ruleweave-cli runs all four encoding paths (Shift_JIS or UTF-8 in, UTF-8 or
# Shift_JIS out); `cat` of each path's own output is its floor, and mlr and
# column read the UTF-8 copy. Prints each command's time, every ratio, and the
# peak memory of each path.
#
#   bench/compare-peers.sh            RUNS=50 bench/compare-peers.sh
#   BUILD_DIR=build-other bench/compare-peers.sh
#   CLI=/path/to/ruleweave-cli bench/compare-peers.sh   (times that binary, builds nothing)
#   BEFORE=/path/to/older/ruleweave-cli bench/compare-peers.sh
#       (times an older build on the same four paths in the same run, checks
#       that it prints the same tables, and prints the two side by side)
#   ROUNDS=10 bench/compare-peers.sh   (RUNS spread over that many rounds;
#       by default two runs of each command a round)
#   SCALE=0 bench/compare-peers.sh   (without the scale series at the end)
#   SCALE_ONLY=1 SCALE_SIZES="10000 100000" SCALE_ROUNDS=3 bench/compare-peers.sh
#       (only the scale series: ruleweave-cli --no-limits, mlr and column at
#       those sizes, Japanese and ASCII, that many interleaved rounds)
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

source bench/cli_to_time.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# == Scale: past the desktop's limits ==
# ruleweave-cli --no-limits against mlr and column on 10,000, 100,000 and
# 1,000,000 records of 10 fields, Japanese (UTF-8) and ASCII, every command
# in one interleaved run (bench/time_interleaved.py: each round runs each
# command once, in a random order, and keeps its time and peak memory).
# Targets at 1,000,000 records: at most 0.1 of mlr's time, at most 8 MB of
# peak memory, and a table shaped as the one of 4999 records.
scale_sizes=${SCALE_SIZES:-10000 100000 1000000}
scale_rounds=${SCALE_ROUNDS:-5}

# The shape of a table printed in Shift_JIS: its column count, the rule
# lines with each run of a glyph written once, whether every line is as wide
# as the first, and whether it has a line for each record and each rule.
table_shape() {
    # The script comes as an argument: standard input is the table.
    python3 -c '
import sys

records = int(sys.argv[1])
lines = 0
rules = set()
widths = set()
columns = set()
for raw in sys.stdin.buffer:
    line = raw.rstrip(b"\n").decode("cp932")
    lines += 1
    widths.add(len(raw))
    if lines % 2 == 1:
        rules.add("".join(c for i, c in enumerate(line) if i == 0 or c != line[i - 1]))
    else:
        columns.add(line.count(line[0]) - 1)
print(f"columns={sorted(columns)} rules={sorted(rules)} same-width={len(widths) == 1}"
      f" lines-as-records={lines == 2 * records + 1}")
' "$2"
}

scale_series() {
    echo "== scale: $scale_sizes records x 10 fields, Japanese and ASCII, $scale_rounds rounds"
    scale_commands=$work/scale-commands.json
    python3 bench/make_sample_csv.py --ascii "$records" "$work/ascii-$records.csv"
    for text in japanese ascii; do
        small=$utf8
        [ "$text" = ascii ] && small=$work/ascii-$records.csv
        reference=$("$cli" --output-encoding shift_jis "$small" | table_shape "$small" "$records")
        for size in $scale_sizes; do
            input=$work/$text-$size.csv
            if [ "$text" = ascii ]; then
                python3 bench/make_sample_csv.py --ascii "$size" "$input"
            else
                python3 bench/make_sample_csv.py "$size" "$work/unused-sjis.csv" "$input"
            fi
            shape=$("$cli" --no-limits --output-encoding shift_jis "$input" | table_shape "$input" "$size")
            [ "$shape" = "$reference" ] || {
                echo "$text $size: the table's shape differs from the one of $records records:" >&2
                echo "  $records: $reference" >&2
                echo "  $size: $shape" >&2
                exit 1
            }
            echo "  $text $size: $(wc -c <"$input") bytes, shaped as $records records: $shape"
        done
    done
    rm -f "$work/unused-sjis.csv"
    python3 - "$cli" "$work" "$scale_commands" $scale_sizes <<'EOF4'
import json
import sys

cli, work, out, sizes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
commands = []
for size in sizes:
    for text in ("japanese", "ascii"):
        path = f"{work}/{text}-{size}.csv"
        commands += [
            [f"ruleweave-cli {text} {size}", [cli, "--no-limits", path]],
            [f"mlr {text} {size}", ["mlr", "--icsv", "--opprint", "--barred", "cat", path]],
            [f"column {text} {size}", ["column", "-t", "-s,", path]],
        ]
json.dump(commands, open(out, "w"))
EOF4
    python3 bench/time_interleaved.py "$scale_rounds" "$scale_commands" >"$work/scale.json"
    python3 - "$work/scale.json" $scale_sizes <<'EOF5'
import json
import statistics
import sys

results = json.load(open(sys.argv[1]))
sizes = sys.argv[2:]


def median(name):
    return statistics.median(results[name]["times"])


def peak_mib(name):
    return max(results[name]["peak_kib"]) / 1024


print("== scale summary (medians; peak memory: the largest of the runs)")
print(f"  {'records':>9} {'text':8} {'ruleweave-cli':>15} {'mlr':>17} {'column':>17}"
      f" {'/ mlr':>7} {'/ column':>8}")
met = True
for size in sizes:
    for text in ("japanese", "ascii"):
        ours, mlr, column = (f"{tool} {text} {size}" for tool in ("ruleweave-cli", "mlr", "column"))
        cells = "".join(f" {median(n):7.3f} s {peak_mib(n):6.1f}M" for n in (ours, mlr, column))
        print(f"  {int(size):9,d} {text:8}{cells} {median(ours) / median(mlr):7.3f}"
              f" {median(ours) / median(column):8.3f}")
        if int(size) == 1000000:
            met &= median(ours) <= 0.1 * median(mlr) and peak_mib(ours) * 1024 * 1024 <= 8e6
print("  (each cell: median time, peak memory in MiB)")
if "1000000" in sizes:
    print("  targets at 1,000,000 records (<= 0.1 x mlr, <= 8 MB peak):",
          "met" if met else "NOT met")
EOF5
}

sjis=$work/table-sjis.csv
utf8=$work/table-utf8.csv
python3 bench/make_sample_csv.py "$records" "$sjis" "$utf8"
echo "== input: $records records x 10 fields, $(wc -c <"$sjis") bytes Shift_JIS," \
    "$(wc -c <"$utf8") bytes UTF-8"
if [ "${SCALE_ONLY:-0}" = 1 ]; then
    scale_series
    exit 0
fi

# The four paths: name, input file, output encoding.
paths=(
    "sjis-in-utf8-out $sjis utf-8"
    "utf8-in-utf8-out $utf8 utf-8"
    "sjis-in-sjis-out $sjis shift_jis"
    "utf8-in-sjis-out $utf8 shift_jis"
)
commands=()
for path in "${paths[@]}"; do
    read -r name input encoding <<<"$path"
    "$cli" --output-encoding "$encoding" "$input" >"$work/$name.out"
    # A table that does not come out whole would make the times meaningless.
    lines=$(wc -l <"$work/$name.out")
    [ "$lines" -eq $((2 * records + 1)) ] || {
        echo "$name: ruleweave-cli printed $lines lines, expected $((2 * records + 1))" >&2
        exit 1
    }
    commands+=(--command-name "$name" "$cli --output-encoding $encoding $input"
        --command-name "cat $name" "cat $work/$name.out")
    if [ -n "${BEFORE:-}" ]; then
        "$BEFORE" --output-encoding "$encoding" "$input" | cmp -s - "$work/$name.out" || {
            echo "$name: the older build prints a different table" >&2
            exit 1
        }
        commands+=(--command-name "before $name" "$BEFORE --output-encoding $encoding $input")
    fi
done
# Both inputs hold the same text, so each output encoding gives one table.
cmp -s "$work/sjis-in-utf8-out.out" "$work/utf8-in-utf8-out.out" &&
    cmp -s "$work/sjis-in-sjis-out.out" "$work/utf8-in-sjis-out.out" || {
    echo "the Shift_JIS and UTF-8 inputs gave different tables" >&2
    exit 1
}

# A machine shared with others is slower at some moments than at others. The
# runs are made in rounds, each a hyperfine run of every command, so that each
# command's runs are spread over the same moments as the others'.
rounds=${ROUNDS:-$(((runs + 1) / 2))}
per_round=$(((runs + rounds - 1) / rounds))
[ "$per_round" -ge 2 ] || per_round=2

# timed_in_rounds OUT.json HYPERFINE-COMMAND-ARGUMENTS...: every round's
# times of each command merged into one result, in hyperfine's JSON form.
timed_in_rounds() {
    local out=$1
    shift
    local round
    for round in $(seq "$rounds"); do
        hyperfine --shell=none --warmup 1 --runs "$per_round" --style none \
            --export-json "$out.round-$round" "$@"
    done
    python3 - "$out".round-* >"$out" <<'EOF0'
import json
import statistics
import sys

merged = {}
for path in sys.argv[1:]:
    for r in json.load(open(path))["results"]:
        into = merged.setdefault(r["command"], {"command": r["command"], "times": [],
                                                "user": [], "system": []})
        into["times"] += r["times"]
        into["user"].append(r["user"])
        into["system"].append(r["system"])
for r in merged.values():
    r["mean"] = statistics.mean(r["times"])
    r["median"] = statistics.median(r["times"])
    r["stddev"] = statistics.stdev(r["times"])
    r["user"] = statistics.mean(r["user"])
    r["system"] = statistics.mean(r["system"])
json.dump({"results": list(merged.values())}, sys.stdout)
EOF0
}

echo "== timing ($((per_round * rounds)) runs each, in $rounds rounds of one hyperfine run)"
timed_in_rounds "$work/times.json" "${commands[@]}" \
    --command-name mlr "mlr --icsv --opprint --barred cat $utf8" \
    --command-name column "column -t -s, $utf8"

peak_kb() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
# The smallest of a few runs: the figure barely varies, but a run can be disturbed.
rss_args=()
for path in "${paths[@]}"; do
    read -r name input encoding <<<"$path"
    rss=$(for _ in 1 2 3 4 5; do peak_kb "$cli" --output-encoding "$encoding" "$input"; done |
        sort -n | head -n 1)
    rss_args+=("$name=$rss")
    if [ -n "${BEFORE:-}" ]; then
        rss=$(for _ in 1 2 3 4 5; do peak_kb "$BEFORE" --output-encoding "$encoding" "$input"; done |
            sort -n | head -n 1)
        rss_args+=("before $name=$rss")
    fi
done
rss_args+=("mlr=$(peak_kb mlr --icsv --opprint --barred cat "$utf8")")

python3 - "$work/times.json" "${rss_args[@]}" <<'EOF'
import json
import sys

results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rss_kb = {k: int(v) for k, v in (a.split("=") for a in sys.argv[2:])}
paths = [name for name in results
         if name.endswith("-out") and not name.startswith(("cat ", "before "))]
print("== summary (mean +- stddev, median)")
for name, r in results.items():
    print(f"  {name:22} {r['mean'] * 1e3:7.2f} ms +- {r['stddev'] * 1e3:5.2f}"
          f"   median {r['median'] * 1e3:7.2f} ms")
# Processor time (user + system) is steadier than the elapsed time on a busy machine.
def cpu(r):
    return r["user"] + r["system"]

print("== ratios of medians (means in brackets; processor time after the bar)")
print(f"  {'path':18} {'/ cat':>14} {'/ mlr':>14} {'/ column':>14} | {'/ cat':>6} {'/ mlr':>6}"
      "   peak RSS")
met = True
for name in paths:
    ours = results[name]
    row = []
    for floor in (f"cat {name}", "mlr", "column"):
        row.append((ours["median"] / results[floor]["median"], ours["mean"] / results[floor]["mean"]))
    cells = "".join(f" {m:6.3f} ({a:5.3f})" for m, a in row)
    cpu_cells = "".join(f" {cpu(ours) / cpu(results[floor]):6.3f}"
                        for floor in (f"cat {name}", "mlr"))
    print(f"  {name:18}{cells} |{cpu_cells}   {rss_kb[name] / 1024:5.2f} MiB")
    met &= row[0][0] <= 2 and row[1][0] <= 0.2
print(f"  mlr peak RSS {rss_kb['mlr'] / 1024:6.2f} MiB")
print("  targets (every path <= 2 x cat of its output and <= 0.2 of mlr, medians):",
      "met" if met else "NOT met")
if any(name.startswith("before ") for name in results):
    print("== the older build against this one, same run (medians)")
    print(f"  {'path':18} {'before':>9} {'after':>9} {'/ cat':>13} {'/ mlr':>13}"
          f" {'peak RSS (MiB)':>16}")
    for name in paths:
        before, after = results[f"before {name}"], results[name]
        cat, mlr = results[f"cat {name}"]["median"], results["mlr"]["median"]
        print(f"  {name:18} {before['median'] * 1e3:6.2f} ms {after['median'] * 1e3:6.2f} ms"
              f"  {before['median'] / cat:5.2f} {after['median'] / cat:5.2f}"
              f"  {before['median'] / mlr:5.3f} {after['median'] / mlr:5.3f}"
              f"  {rss_kb['before ' + name] / 1024:6.2f} {rss_kb[name] / 1024:6.2f}")
EOF

# == The terminal layout against the desktop layout ==
# Same file, same UTF-8 output; the terminal layout measures every cell in
# display columns and its rules have one glyph per column. Target: at most
# 1.2 times the desktop layout's time.
echo "== layouts ($((per_round * rounds)) runs each, in $rounds rounds of one hyperfine run)"
timed_in_rounds "$work/layouts.json" \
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

[ "${SCALE:-1}" = 0 ] || scale_series
