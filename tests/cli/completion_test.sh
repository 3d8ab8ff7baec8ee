#!/usr/bin/env bash
# Checks the bash completion of ruleweave-cli against the program's own
# --help: the same options, each option's values in every way it is written,
# and file names where a file goes.
# Usage: completion_test.sh PATH/TO/ruleweave-cli PATH/TO/completion-script
set -euo pipefail
program=$1
completion=$2
failures=0

fail() {
    echo "completion: $*" >&2
    failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$completion"
[[ $(complete -p ruleweave-cli) == *"-F _ruleweave_cli ruleweave-cli" ]] ||
    fail "ruleweave-cli has no completion function"

# compopt works only inside a completion bash runs itself: here it records
# what it was asked, so that the options the completion sets can be checked.
compopt() { compopt_options+=" $*"; }

# What the completion offers for the words given, the last being completed,
# sorted, one a line, and " no space" where the word is not to be ended.
offered() {
    COMP_WORDS=(ruleweave-cli "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    compopt_options=
    _ruleweave_cli
    [[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\n' "${COMPREPLY[@]}" | sort
    [[ $compopt_options != *"-o nospace"* ]] || echo " no space"
}

expect() {
    local wanted=$1 got
    shift
    got=$(offered "$@")
    [[ $got == "$wanted" ]] || fail "for [$*] offered [${got//$'\n'/ }], wanted [${wanted//$'\n'/ }]"
}

help=$("$program" --help)
# An option line of the help: "  -f, --format csv|tab|auto  ..." or
# "      --crlf  ...": its letter, its long name and its values.
option_line='^  (-([a-zA-Z]), |    )--([a-z0-9-]+)( ([^ ]+))?'
options=()
while IFS= read -r line; do
    [[ $line =~ $option_line ]] || continue
    letter=${BASH_REMATCH[2]}
    long=--${BASH_REMATCH[3]}
    values=${BASH_REMATCH[5]}
    options+=("$long")
    [[ -n $letter ]] && options+=("-$letter")
    # An option begun is completed whole: up to its "=" and with no space
    # where a value follows, else ended by a space.
    if [[ $("$program" "${long%?}" 2>&1 >/dev/null </dev/null | head -1) != *ambiguous* ]]; then
        if [[ -n $values ]]; then
            expect "$long="$'\n'" no space" "${long%?}"
        else
            expect "$long" "${long%?}"
        fi
    fi
    [[ $values == *'|'* ]] || continue
    wanted=$(tr '|' '\n' <<<"$values" | sort)
    expect "$wanted" "$long" ""
    [[ -n $letter ]] && expect "$wanted" "-$letter" ""
    # "--name=value" with "=" breaking words (bash's default) and without.
    expect "$wanted" "$long" "=" ""
    expect "$(sed "s/^/$long=/" <<<"$wanted")" "$long="
    # A shortened name, where one letter less still names it alone.
    short=${long%?}
    if [[ $("$program" "$short" 2>&1 >/dev/null | head -1) != *ambiguous* ]]; then
        expect "$wanted" "$short" ""
    fi
    # A value begun: every value that begins so.
    first=${wanted%%$'\n'*}
    begun=${first%?}
    expect "$(grep -F -- "$begun" <<<"$wanted" | grep -- "^$begun")" "$long" "$begun"
done <<<"$help"

[[ ${#options[@]} -gt 0 ]] || fail "no option found in --help"
expect "$(printf '%s\n' "${options[@]}" | sort)" "-"
expect "$(printf '%s\n' "${options[@]}" | grep -- '^--' | sort)" "--"

# File names where a file goes, and after "--" even where an option would.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/sales.csv" "$work/-t.csv"
cd "$work"
expect "sales.csv" "-t" "2" "s"
expect "sales.csv" "--crlf" "sa"
expect "-t.csv" "--" "-t"
# The width is a number: nothing to offer.
expect "" "--max-width" ""
expect "" "--max-width="

if ((failures > 0)); then
    echo "completion: $failures failed" >&2
    exit 1
fi
echo "completion: every option of --help and its values complete"
