#!/usr/bin/env bash
# Times wrapping one long cell in both layouts, side by side in one
# interleaved run (bench/time_interleaved.py): a single field of
# "日本語テキストabc " repeated to 50 KiB, 200 KiB, 800 KiB and 10 MiB of UTF-8,
# converted with --no-limits --max-width 40 in the terminal layout and in the
# desktop layout. Prints each command's median time and peak memory, and the
# targets: the terminal layout at most 2x the desktop layout's time at
# 800 KiB, and 10 MiB in under 2 s.
#
#   bench/wrap.sh                      ROUNDS=10 bench/wrap.sh
#   CLI=/path/to/ruleweave-cli bench/wrap.sh   (times that binary, builds nothing)
#   BEFORE=/path/to/older/ruleweave-cli bench/wrap.sh
#       (times an older build in the same run; its terminal layout only up to
#       BEFORE_MAX_KIB, 800 by default, as a quadratic wrap takes minutes beyond)
#   SIZES_KIB="50 800" bench/wrap.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-bench}
rounds=${ROUNDS:-5}
sizes=${SIZES_KIB:-50 200 800 10240}
before_max=${BEFORE_MAX_KIB:-800}

[ -x /usr/bin/time ] || { echo "wrap.sh needs GNU time (Debian package: time)" >&2; exit 2; }

source bench/cli_to_time.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$cli" "${BEFORE:-}" "$before_max" $sizes <<'EOF' >"$work/commands.json"
import json, sys
work, cli, before, before_max = sys.argv[1:5]
unit = "日本語テキストabc "
commands = []
for kib in map(int, sys.argv[5:]):
    path = f"{work}/cell-{kib}.csv"
    with open(path, "w", encoding="utf-8") as cell:
        cell.write(unit * (kib * 1024 // len(unit.encode())) + "\n")
    for layout in ("terminal", "desktop"):
        options = ["--no-limits", "--layout", layout, "--max-width", "40", path]
        commands.append([f"{kib} KiB {layout}", [cli, *options]])
        if before and (layout == "desktop" or kib <= int(before_max)):
            commands.append([f"{kib} KiB {layout} before", [before, *options]])
json.dump(commands, sys.stdout)
EOF

echo "== $rounds interleaved rounds"
python3 bench/time_interleaved.py "$rounds" "$work/commands.json" >"$work/times.json"
python3 - "$work/times.json" <<'EOF'
import json, statistics, sys
results = json.load(open(sys.argv[1]))
median = {name: statistics.median(r["times"]) for name, r in results.items()}
for name, r in results.items():
    print(f"{name:28} {median[name] * 1000:9.1f} ms   peak {max(r['peak_kib']) / 1024:7.1f} MiB")
print()
if "800 KiB terminal" in median and "800 KiB desktop" in median:
    ratio = median["800 KiB terminal"] / median["800 KiB desktop"]
    print(f"800 KiB: terminal / desktop = {ratio:.2f}x (target at most 2x): "
          + ("met" if ratio <= 2 else "NOT met"))
if "10240 KiB terminal" in median:
    seconds = median["10240 KiB terminal"]
    print(f"10 MiB terminal: {seconds:.2f} s (target under 2 s): "
          + ("met" if seconds < 2 else "NOT met"))
for name in median:
    if name.endswith(" before") and name[: -len(" before")] in median:
        now = median[name[: -len(" before")]]
        print(f"{name[: -len(' before')]:28} before / now = {median[name] / now:.1f}x")
EOF
