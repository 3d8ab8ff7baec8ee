#!/usr/bin/env bash
# Compares two builds of ruleweave-cli byte for byte: every input (the test
# fixtures in tests/data and the benchmark samples) in every option set, read
# from the file and from standard input; standard output, standard error and
# the exit status must all be the same. For a change that must leave every
# table as it was.
#
# Usage: scripts/compare-tables.sh OLD_CLI NEW_CLI
# Prints the number of runs compared and each that differs; exits 1 when any does.
set -uo pipefail
cd "$(dirname "$0")/.."
old=$1
new=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs=(tests/data/*)
python3 bench/make_sample_csv.py 4999 "$work/sample-sjis.csv" "$work/sample-utf8.csv"
python3 bench/make_sample_csv.py --ascii 6000 "$work/sample-ascii-6000.csv"
# Quoted cells of several lines, numbers, wide text and a record of fewer fields.
printf '名前,"住所\n2行目",3\n"a\n\n12","","-1\n""x"""\n1.5,x\n"長い長い文章 の セル です",22,b\n' \
    >"$work/quoted-tall.csv"
inputs+=("$work"/*.csv)

option_sets=()
for extra in "" "--crlf" "--rules heading" "--max-width 8" "--markdown" "--no-limits" \
    "--ambiguous-wide"; do
    for format in "-f csv" "-f tab" "-f auto" "-f csv --quoted"; do
        for layout in desktop terminal; do
            for output in utf-8 shift_jis; do
                for type in 1 2 3 4; do
                    option_sets+=("-t $type $format --layout $layout --output-encoding $output $extra")
                done
            done
        done
    done
done

runs=0
differ=0
compare() {  # compare NAME COMMAND... (the CLI's path stands as CLI)
    local name=$1
    shift
    local side
    for side in old new; do
        local cli=$old
        [ "$side" = new ] && cli=$new
        "${@/#CLI/$cli}" >"$work/$side.out" 2>"$work/$side.err"
        echo $? >"$work/$side.status"
    done
    runs=$((runs + 1))
    if ! cmp -s "$work/old.out" "$work/new.out" || ! cmp -s "$work/old.err" "$work/new.err" ||
        ! cmp -s "$work/old.status" "$work/new.status"; then
        differ=$((differ + 1))
        echo "differs: $name"
    fi
}

for input in "${inputs[@]}"; do
    for options in "${option_sets[@]}"; do
        # shellcheck disable=SC2086 # the options are words
        compare "$options $input" CLI $options "$input"
        compare "$options < $input" sh -c "exec \"\$0\" $options < \"$input\"" CLI
    done
done
echo "$runs runs compared, $differ differ"
[ "$differ" -eq 0 ]
