#!/usr/bin/env bash
# Plants hand-made faults in a copy of the tree one at a time, builds the
# copy incrementally and runs the test suite against each: a fault the suite
# fails on is "caught", one it passes is "survived". The faults are listed in
# scripts/mutations.txt. Not part of ./test.sh: a full sweep takes long.
#
# Usage: scripts/mutation-sweep.sh [NAME...]   (no names: every mutation)
# Environment: RULEWEAVE_SWEEP_DIR  where the copy (tree/) and its build
#              (tree/build/) are kept between runs, for incremental builds;
#              default /tmp/ruleweave-sweep. Under ccache's base_dir the copy
#              shares compiled objects with the other checkouts.
set -uo pipefail
cd "$(dirname "$0")/.."
source_root=$PWD
list=$source_root/scripts/mutations.txt
work=${RULEWEAVE_SWEEP_DIR:-/tmp/ruleweave-sweep}
tree=$work/tree
build=$tree/build
jobs=2

# The copy: the files git knows, as they are in the working tree now. Only
# files whose bytes differ are copied, so the copy's build stays incremental.
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard | python3 -c '
import os, shutil, sys
tree = sys.argv[1]
for name in sys.stdin.read().split("\0"):
    if not name or not os.path.isfile(name):
        continue
    target = os.path.join(tree, name)
    if os.path.exists(target) and open(name, "rb").read() == open(target, "rb").read():
        continue
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(name, target)
' "$tree"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DRULEWEAVE_DESKTOP=ON -DRULEWEAVE_BENCH=OFF \
        >"$work/configure.log" || { echo "configure failed: $work/configure.log"; exit 2; }
fi

# apply NAME: plants mutation NAME in the copy, keeping the file's original
# in $work/original; prints the file it changed.
# Exit 3 when the original text is not found exactly once.
apply() {
    python3 - "$list" "$tree" "$1" "$work/original" <<'PY'
import sys
listing, tree, wanted, original = sys.argv[1:5]

def unescape(text):
    return text.replace("\\n", "\n").replace("\\t", "\t")

# Blocks of "== NAME" followed by "key: value" lines; "from" and "to" may
# hold \n and \t.
mutations, current = [], None
for line in open(listing, encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("== "):
        current = {"name": line[3:].strip()}
        mutations.append(current)
    elif current is not None and ":" in line and not line.startswith("#"):
        key, _, value = line.partition(":")
        current[key.strip()] = unescape(value[1:] if value.startswith(" ") else value)
for m in mutations:
    if m["name"] != wanted:
        continue
    path = f"{tree}/{m['file']}"
    text = open(path, encoding="utf-8", newline="").read()
    count = text.count(m["from"])
    if count != 1:
        print(f"original text found {count} times in {m['file']}", file=sys.stderr)
        sys.exit(3)
    open(original, "w", encoding="utf-8", newline="").write(text)
    open(path, "w", encoding="utf-8", newline="").write(text.replace(m["from"], m["to"], 1))
    print(m["file"])
    sys.exit(0)
print(f"no mutation named {wanted}", file=sys.stderr)
sys.exit(3)
PY
}

# field NAME KEY: one field of a mutation.
field() {
    awk -v name="$1" -v key="$2" '
        /^== / { current = substr($0, 4) }
        current == name && index($0, key ": ") == 1 { print substr($0, length(key) + 3); exit }
    ' "$list"
}

if [ $# -gt 0 ]; then
    names=("$@")
else
    mapfile -t names < <(sed -n 's/^== //p' "$list")
fi

# The unmutated copy must build and pass, or no verdict means anything.
echo "== baseline"
if ! cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1; then
    echo "the unmutated tree does not build: $work/build.log"
    exit 2
fi
if ! (cd "$build" && QT_QPA_PLATFORM=offscreen ctest -j "$jobs" >"$work/baseline.log" 2>&1); then
    echo "the unmutated tree fails its tests: $work/baseline.log"
    exit 2
fi

caught=0 survived=0 broken=0
started=$(date +%s)
for name in "${names[@]}"; do
    begun=$(date +%s)
    file=$(apply "$name" 2>"$work/apply.log")
    if [ $? -ne 0 ]; then
        printf '%-40s not applied (%s)\n' "$name" "$(cat "$work/apply.log")"
        broken=$((broken + 1))
        continue
    fi
    first=$(field "$name" first)
    targets=$(field "$name" targets)
    verdict=survived
    run() {
        (cd "$build" && QT_QPA_PLATFORM=offscreen ctest -j "$jobs" --stop-on-failure \
            --timeout 120 "$@" >"$work/test.log" 2>&1)
    }
    # The tests named for the fault first, built alone; the whole suite only
    # if they pass. Mutations outside web/ skip the tests of the real
    # embedded browser.
    exclude=web_engine
    [[ $file == web/* ]] && exclude=
    # shellcheck disable=SC2086
    if [ -n "$first" ] && [ -n "$targets" ] &&
        ! cmake --build "$build" -j "$jobs" --target $targets >"$work/build.log" 2>&1; then
        verdict="not built"
    elif [ -n "$first" ] && ! run -R "$first"; then
        verdict=caught
    elif ! cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1; then
        verdict="not built"
    elif ! run ${exclude:+-E "$exclude"}; then
        verdict=caught
    fi
    # Put the original back; the next build sees the file as changed again.
    cp "$work/original" "$tree/$file"
    case $verdict in
        caught) caught=$((caught + 1)) ;;
        survived) survived=$((survived + 1)) ;;
        *) broken=$((broken + 1)) ;;
    esac
    printf '%-40s %-9s %4ss  %s\n' "$name" "$verdict" $(($(date +%s) - begun)) "$file"
done

total=${#names[@]}
echo "== $total mutations: $caught caught, $survived survived, $broken not applied or not built" \
    "($(($(date +%s) - started)) s)"
[ "$survived" -eq 0 ] && [ "$broken" -eq 0 ]
