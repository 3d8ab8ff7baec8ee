#!/usr/bin/env bash
# Opens a file on a FUSE file system whose reads take a minute, as a hung
# network share's do, and one whose open takes a minute, in the real program
# on an X server and window manager of its own: the window must still answer (a resize asked is drawn within
# 1 s), and closing the window must end the program within 5 s, once while
# the read still waits and once after the 5 s silence limit has given the
# read up (its box answered first). Not part of ./test.sh: it needs
# a FUSE mount (/dev/fuse and the right to mount), which not every machine
# grants.
#
#   scripts/slow-file-check.sh [PROGRAM]     (default build/ui/ruleweave)
# Needs fuse3, python3-fusepy, Xvfb, openbox, wmctrl, xdotool.
set -uo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/ui/ruleweave}")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
for tool in Xvfb openbox wmctrl xdotool fusermount3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
mkdir "$work/mnt" "$work/run"
cp "$program" "$work/run/ruleweave"   # its settings beside it, in the folder of the check
cat >"$work/slowfs.py" <<'PY'
import errno, stat, sys, time
from fusepy import FUSE, FuseOSError, Operations
DATA = b"a,b\n1,2\n"
class Slow(Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        if path in ("/slow.csv", "/slow-open.csv"):
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(DATA))
        raise FuseOSError(errno.ENOENT)
    def readdir(self, path, fh):
        return [".", "..", "slow.csv", "slow-open.csv"]
    def open(self, path, flags):
        if path == "/slow-open.csv":
            time.sleep(60)
        return 0
    def read(self, path, size, offset, fh):
        if path == "/slow.csv":
            time.sleep(60)
        return DATA[offset:offset + size]
FUSE(Slow(), sys.argv[1], foreground=True, direct_io=True)
PY
/usr/bin/python3 "$work/slowfs.py" "$work/mnt" 2>"$work/fuse.log" &
fuse=$!
trap 'fusermount3 -uz "$work/mnt" 2>/dev/null; kill $fuse 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "$work/mnt/slow.csv" ] && break; sleep 0.05; done
[ -e "$work/mnt/slow.csv" ] || { echo "the FUSE file system could not be mounted:"; cat "$work/fuse.log"; exit 2; }
FIRST_DISPLAY=${FIRST_DISPLAY:-70} source scripts/x-session.sh

failed=0
seconds_since() { echo "$(date +%s.%N) - $1" | bc; }
check() {  # check WHAT CONDITION
    if [ "$2" = 1 ]; then echo "ok:     $1"; else echo "FAILED: $1"; failed=1; fi
}
for case in "slow.csv reading" "slow.csv message" "slow-open.csv reading"; do
    read -r file close_while <<<"$case"
    "$work/run/ruleweave" "$work/mnt/$file" 2>"$work/run/stderr" &
    pid=$!
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --pid $pid --onlyvisible --name "$file" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.05
    done
    check "the window opens ($file, $close_while)" "$([ -n "$window" ] && echo 1)"
    sleep 1
    start=$(date +%s.%N)
    timeout 5 xdotool windowsize --sync "$window" 500 300
    check "a resize is drawn within 1 s while $file waits ($(seconds_since "$start") s)" \
        "$(echo "$(seconds_since "$start") < 1" | bc)"
    if [ "$close_while" = message ]; then
        sleep 5   # the silence limit: the refusal's box is up now
    fi
    start=$(date +%s.%N)
    wmctrl -i -c "$window"
    [ "$close_while" = message ] && { sleep 0.3; xdotool key --clearmodifiers Return; sleep 0.3; wmctrl -i -c "$window" 2>/dev/null; }
    ended=0
    for _ in $(seq 100); do
        kill -0 $pid 2>/dev/null || { ended=1; break; }
        sleep 0.05
    done
    check "closing ends the program within 5 s ($file, $close_while; $(seconds_since "$start") s)" "$ended"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
done
exit $failed
