#!/usr/bin/env bash
# Starts two windows of the program at once, again and again, on an X server
# and window manager of their own, closes each 1 to 2 s later through the
# window manager (as its close button does), and counts the runs that went
# wrong: a program ended by a signal, a core dump, a sanitizer's report, a
# window that did not close within 20 s. Both copies run from one folder, so
# they share the settings file beside them, as two starts of a program run
# from its build folder do. Not part of ./test.sh: a hundred rounds take
# minutes.
#
#   scripts/two-starts.sh [ROUNDS] [PROGRAM]
#     ROUNDS   defaults to 100
#     PROGRAM  defaults to build/ui/ruleweave; a build with
#              -DRULEWEAVE_SANITIZE=ON writes its reports to the runs' stderr
#   STAGGER=S  the second starts up to S seconds after the first (default 0:
#              both at once)
#   CLOSE=A:B  the windows are closed between A and B seconds after the
#              starts (default 1:2)
#   SWITCH=N   before the close, the two windows are activated in turn N
#              times, 50 ms apart, as a user clicking from one to the other
# Needs Xvfb, openbox and wmctrl. Prints one line a round that went wrong,
# then the counts; the runs' stderr and cores stay in the folder it names.
set -uo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-100}
program=${2:-build/ui/ruleweave}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
for tool in Xvfb openbox wmctrl; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d /tmp/ruleweave-two-starts-XXXXXX)
FIRST_DISPLAY=70 source scripts/x-session.sh
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
ulimit -c unlimited

# The copy and its plugin, in one folder: the settings file beside them is shared.
mkdir -p "$work/program"
cp "$program" "$work/program/ruleweave"
plugin="$(dirname "$program")/ruleweave_browser.so"
[ ! -f "$plugin" ] || cp "$plugin" "$work/program/"
copy=$work/program/ruleweave

# Asks the window manager to close every window of process $1 not yet asked.
close_windows_of() {
    local pid=$1 asked=$2 id
    for id in $(wmctrl -l -p 2>/dev/null | awk -v pid="$pid" '$3 == pid { print $1 }'); do
        grep -qx "$id" "$asked" 2>/dev/null && continue
        wmctrl -i -c "$id" 2>/dev/null
        echo "$id" >>"$asked"
    done
}

signalled=0 cored=0 reported=0 hung=0 clean=0
for round in $(seq "$rounds"); do
    pids=()
    for side in a b; do
        dir=$work/$round/$side
        if [ "$side" = b ] && [ -n "${STAGGER:-}" ]; then
            sleep "$(awk -v seed="$RANDOM" -v most="$STAGGER" 'BEGIN { srand(seed); printf "%.2f", most * rand() }')"
        fi
        mkdir -p "$dir"
        (cd "$dir" && exec "$copy" 2>stderr >/dev/null) &
        pids+=($!)
    done
    sleep "$(awk -v seed="$RANDOM" -v range="${CLOSE:-1:2}" \
        'BEGIN { srand(seed); split(range, r, ":"); printf "%.2f", r[1] + (r[2] - r[1]) * rand() }')"
    for _ in $(seq "${SWITCH:-0}"); do
        for id in $(wmctrl -l -p 2>/dev/null |
            awk -v a="${pids[0]}" -v b="${pids[1]}" '$3 == a || $3 == b { print $1 }'); do
            wmctrl -i -a "$id" 2>/dev/null
            sleep 0.05
        done
    done
    for i in 0 1; do
        side=$([ "$i" -eq 0 ] && echo a || echo b)
        dir=$work/$round/$side
        pid=${pids[$i]}
        # A window not yet shown is asked as soon as it shows.
        for _ in $(seq 200); do
            kill -0 "$pid" 2>/dev/null || break
            close_windows_of "$pid" "$dir/asked"
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid"
            hung=$((hung + 1))
            echo "round $round $side: still running 20 s after the close"
        fi
        wait "$pid"
        status=$?
        problem=
        if [ "$status" -gt 128 ]; then
            signalled=$((signalled + 1))
            problem="ended by signal $((status - 128))"
        fi
        if ls "$dir"/core* >/dev/null 2>&1; then
            cored=$((cored + 1))
            problem="$problem core dumped"
        fi
        if grep -qE 'ERROR: AddressSanitizer|runtime error:|Segmentation fault|QMetaObject' \
            "$dir/stderr"; then
            reported=$((reported + 1))
            problem="$problem report in stderr"
        fi
        if [ -n "$problem" ]; then
            echo "round $round $side: exit $status,$problem ($dir)"
        else
            clean=$((clean + 1))
        fi
    done
done
echo "rounds=$rounds starts=$((2 * rounds)) clean=$clean signalled=$signalled cores=$cored" \
    "reports=$reported hung=$hung folder=$work"
