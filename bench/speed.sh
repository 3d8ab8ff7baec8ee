#!/usr/bin/env bash
# ruleweave-cli beside an older build, `cat` and mlr, every command in one
# interleaved run (bench/time_interleaved.py: each round runs each command
# once, in a random order, and keeps its time and peak memory).
#
# 1. The 4999-record sample (bench/make_sample_csv.py), Shift_JIS and UTF-8:
#    the four encoding paths and the terminal layout, against BEFORE (a build
#    of an older commit) and against `cat` of each path's own output.
#    Target: every path at most 1.05 x the older build (first quartiles).
# 2. 100,000 and 1,000,000 records with --no-limits, the table written to a
#    file, against `mlr --icsv --opprint --barred` and against `cat` writing
#    the same table to a file, with peak memory. Targets at 1,000,000:
#    at most 0.1 x mlr, at most 2.5 x cat, at most 16 MB, the same bytes as
#    one pass (checked here against the older build where it has --no-limits,
#    and always by the test suite).
#
#   BEFORE=../old-build/cli/ruleweave-cli bench/speed.sh   (an older build to compare with)
#   CLI=build/cli/ruleweave-cli ROUNDS=40 SCALE_ROUNDS=5 bench/speed.sh
#   SCALE_SIZES="100000" bench/speed.sh     SCALE=0 bench/speed.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${CLI:-build/cli/ruleweave-cli}
before=${BEFORE:-}
rounds=${ROUNDS:-40}
scale_rounds=${SCALE_ROUNDS:-5}
scale_sizes=${SCALE_SIZES:-100000 1000000}
[ -x "$cli" ] || { echo "no ruleweave-cli at $cli (CLI=...)" >&2; exit 1; }
command -v mlr >/dev/null || { echo "mlr is missing (apt-get install miller)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
records=4999
python3 bench/make_sample_csv.py "$records" "$work/sjis.csv" "$work/utf8.csv"

# == 1. The sample's paths ==
python3 - "$cli" "$before" "$work" >"$work/paths.json" <<'EOF'
import json
import subprocess
import sys

cli, before, work = sys.argv[1:4]
paths = [
    ("sjis-in-utf8-out", "sjis.csv", ["--output-encoding", "utf-8"]),
    ("utf8-in-utf8-out", "utf8.csv", ["--output-encoding", "utf-8"]),
    ("sjis-in-sjis-out", "sjis.csv", ["--output-encoding", "shift_jis"]),
    ("utf8-in-sjis-out", "utf8.csv", ["--output-encoding", "shift_jis"]),
    ("sjis-terminal", "sjis.csv", ["--layout", "terminal"]),
    ("utf8-terminal", "utf8.csv", ["--layout", "terminal"]),
]
commands = []
for name, source, options in paths:
    argv = [cli, *options, f"{work}/{source}"]
    table = subprocess.run(argv, check=True, capture_output=True).stdout
    open(f"{work}/{name}.out", "wb").write(table)
    commands.append([name, argv])
    commands.append([f"cat {name}", ["cat", f"{work}/{name}.out"]])
    if before:
        older = [before, *options, f"{work}/{source}"]
        if subprocess.run(older, check=True, capture_output=True).stdout != table:
            sys.exit(f"{name}: the older build prints a different table")
        commands.append([f"before {name}", older])
json.dump(commands, sys.stdout)
EOF
echo "== the $records-record sample: $rounds interleaved rounds"
python3 bench/time_interleaved.py "$rounds" "$work/paths.json" >"$work/paths-times.json"
python3 - "$work/paths-times.json" <<'EOF'
import json
import sys

results = json.load(open(sys.argv[1]))


def q1(name):
    times = sorted(results[name]["times"])
    return times[len(times) // 4]


names = [n for n in results if not n.startswith(("cat ", "before "))]
has_before = any(n.startswith("before ") for n in results)
print(f"  {'path':18} {'this':>9} {'before':>9} {'/ before':>9} {'cat':>9} {'/ cat':>7}"
      f" {'peak':>9}")
met = True
for name in names:
    ours, cat = q1(name), q1(f"cat {name}")
    older = q1(f"before {name}") if has_before else float("nan")
    ratio = ours / older if has_before else float("nan")
    met &= not has_before or ratio <= 1.05
    peak = max(results[name]["peak_kib"]) / 1024
    print(f"  {name:18} {ours * 1e3:6.2f} ms {older * 1e3:6.2f} ms {ratio:9.3f}"
          f" {cat * 1e3:6.2f} ms {ours / cat:7.2f} {peak:6.1f} MiB")
print("  (first quartiles)")
if has_before:
    print("  target (every path <= 1.05 x the older build):", "met" if met else "NOT met")
EOF

[ "${SCALE:-1}" = 0 ] && exit 0

# == 2. At scale ==
for size in $scale_sizes; do
    python3 bench/make_sample_csv.py "$size" "$work/unused.csv" "$work/utf8-$size.csv"
    "$cli" --no-limits "$work/utf8-$size.csv" >"$work/table-$size.txt"
    echo "  $size records: $(wc -c <"$work/utf8-$size.csv") bytes in, $(wc -c <"$work/table-$size.txt") bytes out"
done
rm -f "$work/unused.csv"
python3 - "$cli" "$work" $scale_sizes >"$work/scale.json" <<'EOF'
import json
import sys

cli, work, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]
commands = []
for size in sizes:
    source, table = f"{work}/utf8-{size}.csv", f"{work}/table-{size}.txt"
    # Both write the same table to a file; `exec` leaves the peak memory the command's own.
    commands += [
        [f"ruleweave-cli {size}",
         ["sh", "-c", f'exec "$0" --no-limits "$1" >"$2"', cli, source, f"{work}/out-{size}.txt"]],
        [f"cat {size}", ["sh", "-c", 'exec cat "$0" >"$1"', table, f"{work}/cat-{size}.txt"]],
        [f"mlr {size}", ["mlr", "--icsv", "--opprint", "--barred", "cat", source]],
    ]
json.dump(commands, sys.stdout)
EOF
echo "== scale: $scale_sizes records x 10 fields, $scale_rounds interleaved rounds"
python3 bench/time_interleaved.py "$scale_rounds" "$work/scale.json" >"$work/scale-times.json"
for size in $scale_sizes; do
    cmp -s "$work/out-$size.txt" "$work/table-$size.txt" ||
        { echo "$size: the table written to a file differs" >&2; exit 1; }
done
python3 - "$work/scale-times.json" $scale_sizes <<'EOF'
import json
import statistics
import sys

results = json.load(open(sys.argv[1]))
print(f"  {'records':>9} {'ruleweave-cli':>14} {'cat':>9} {'mlr':>9} {'/ cat':>7} {'/ mlr':>7}"
      f" {'peak':>9} {'mlr peak':>9}")
met = True
for size in sys.argv[2:]:
    ours, cat, mlr = (statistics.median(results[f"{tool} {size}"]["times"])
                      for tool in ("ruleweave-cli", "cat", "mlr"))
    peak = max(results[f"ruleweave-cli {size}"]["peak_kib"]) / 1024
    mlr_peak = max(results[f"mlr {size}"]["peak_kib"]) / 1024
    print(f"  {int(size):9,d} {ours:12.3f} s {cat:7.3f} s {mlr:7.3f} s {ours / cat:7.2f}"
          f" {ours / mlr:7.3f} {peak:5.1f} MiB {mlr_peak:5.0f} MiB")
    if size == "1000000":
        met = ours <= 0.1 * mlr and ours <= 2.5 * cat and peak * 1024 * 1024 <= 16e6
print("  (medians; peak: the largest of the runs)")
if "1000000" in sys.argv[2:]:
    print("  targets at 1,000,000 (<= 0.1 x mlr, <= 2.5 x cat, <= 16 MB):",
          "met" if met else "NOT met")
EOF
