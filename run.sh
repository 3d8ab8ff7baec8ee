#!/usr/bin/env bash
# ./run.sh        builds and opens the desktop program
# ./run.sh FILE   builds ruleweave-cli and prints FILE's table (extra options are passed on)
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

if [ $# -gt 0 ]; then
    cmake --build build -j 2 --target ruleweave-cli >/dev/null
    exec build/cli/ruleweave-cli "$@"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: run the desktop program on a desktop, or use ./run.sh FILE to print a table." >&2
    exit 1
fi
cmake --build build -j 2 --target ruleweave
exec build/ui/ruleweave
