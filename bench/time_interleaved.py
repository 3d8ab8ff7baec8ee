#!/usr/bin/env python3
"""Times commands in interleaved rounds and measures each run's peak memory.

Each round runs every command once, in a fresh random order, with its output
thrown away; so on a shared machine every command's runs are spread over the
same moments. For each run it keeps the elapsed time and the peak resident
set size. The peak is what GNU time reads from wait4 for a command it starts
itself: a process started straight from Python would carry Python's own peak,
which the kernel keeps across fork and exec. Prints JSON:
{"NAME": {"times": [...seconds], "peak_kib": [...]}, ...}.

Usage: time_interleaved.py ROUNDS COMMANDS.json
COMMANDS.json: [["NAME", ["argv0", "arg", ...]], ...]"""

import json
import os
import random
import subprocess
import sys
import tempfile
import time


def run_once(argv, peak_file):
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", peak_file, *argv],
                                 stdout=sink, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{' '.join(argv)}: exit status {status}")
    with open(peak_file) as peak:
        return elapsed, int(peak.read().split()[-1])


def main():
    rounds = int(sys.argv[1])
    commands = json.load(open(sys.argv[2]))
    results = {name: {"times": [], "peak_kib": []} for name, _ in commands}
    rng = random.Random(1)
    with tempfile.NamedTemporaryFile(mode="w", prefix="peak-") as peak_file:
        for _ in range(rounds):
            order = list(commands)
            rng.shuffle(order)
            for name, argv in order:
                elapsed, peak = run_once(argv, peak_file.name)
                results[name]["times"].append(elapsed)
                results[name]["peak_kib"].append(peak)
    json.dump(results, sys.stdout)


if __name__ == "__main__":
    main()
