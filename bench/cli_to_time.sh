# Sourced by the bench scripts that time ruleweave-cli: sets `cli` to $CLI, or
# builds ruleweave-cli (Release, without the desktop) in $build and sets it to
# that build's binary.
if [ -n "${CLI:-}" ]; then
    cli=$CLI
else
    echo "== building ruleweave-cli (Release, $build)"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRULEWEAVE_DESKTOP=OFF >/dev/null
    cmake --build "$build" -j 2 --target ruleweave-cli >/dev/null
    cli=$build/cli/ruleweave-cli
fi
