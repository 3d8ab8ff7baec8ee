#!/usr/bin/env bash
# Times tables made for a mail against the plain table, side by side in one
# interleaved run (bench/time_interleaved.py): the sample CSV of
# bench/make_sample_csv.py (Shift_JIS) at the window's 4999 records and at
# 200000 records (--no-limits), converted in the desktop layout as it is,
# with --fit 76 (measured twice), with --mail-safe (read whole, replaced) and
# with both. Prints each command's median time and peak memory, and each
# against the plain table.
#
#   bench/mail.sh        ROUNDS=10 bench/mail.sh        CLI=/path/to/ruleweave-cli bench/mail.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-bench}
rounds=${ROUNDS:-5}

[ -x /usr/bin/time ] || { echo "mail.sh needs GNU time (Debian package: time)" >&2; exit 2; }

source bench/cli_to_time.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for records in 4999 200000; do
    python3 bench/make_sample_csv.py "$records" "$work/sample-$records.csv" "$work/utf8-$records.csv"
done

python3 - "$work" "$cli" <<'PY' >"$work/commands.json"
import json, sys
work, cli = sys.argv[1:3]
commands = []
for records in (4999, 200000):
    path = f"{work}/sample-{records}.csv"
    base = [cli, "--layout", "desktop", "-t", "1", "--no-limits", path]
    for name, extra in (("plain", []), ("--fit 76", ["--fit", "76"]),
                        ("--mail-safe", ["--mail-safe"]),
                        ("both", ["--fit", "76", "--mail-safe"])):
        commands.append([f"{records} {name}", base[:1] + extra + base[1:]])
json.dump(commands, sys.stdout)
PY

echo "== $rounds interleaved rounds"
python3 bench/time_interleaved.py "$rounds" "$work/commands.json" >"$work/times.json"
python3 - "$work/times.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))
median = {name: statistics.median(r["times"]) for name, r in results.items()}
for name, r in results.items():
    plain = median[name.split(" ")[0] + " plain"]
    print(f"{name:22} {median[name] * 1000:9.1f} ms   peak {max(r['peak_kib']) / 1024:7.1f} MiB"
          f"   {median[name] / plain:5.2f}x plain")
PY
