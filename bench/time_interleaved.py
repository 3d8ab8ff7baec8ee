#!/usr/bin/env python3
"""Times commands in interleaved rounds and measures each run's peak memory.

Each round runs every command once, in a fresh random order, with its output
thrown away; so on a shared machine every command's runs are spread over the
same moments. For each run it keeps the elapsed time and the peak resident
set size (from wait4, the process's own figure). Prints JSON:
{"NAME": {"times": [...seconds], "peak_kib": [...]}, ...}.

Usage: time_interleaved.py ROUNDS COMMANDS.json
COMMANDS.json: [["NAME", ["argv0", "arg", ...]], ...]"""

import json
import os
import random
import subprocess
import sys
import time


def run_once(argv):
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        process = subprocess.Popen(argv, stdout=sink, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{' '.join(argv)}: exit status {process.returncode}")
    return elapsed, usage.ru_maxrss


def main():
    rounds = int(sys.argv[1])
    commands = json.load(open(sys.argv[2]))
    results = {name: {"times": [], "peak_kib": []} for name, _ in commands}
    rng = random.Random(1)
    for _ in range(rounds):
        order = list(commands)
        rng.shuffle(order)
        for name, argv in order:
            elapsed, peak = run_once(argv)
            results[name]["times"].append(elapsed)
            results[name]["peak_kib"].append(peak)
    json.dump(results, sys.stdout)


if __name__ == "__main__":
    main()
