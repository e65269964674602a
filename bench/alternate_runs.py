#!/usr/bin/env python3
"""Times two builds of telmony in alternating single runs on the same input, so that a change of
the machine's load falls on both alike, and prints the ratios second / first.

    bench/alternate_runs.py DIR RUNS FIRST SECOND -- ARGUMENT...

runs FIRST ARGUMENT... and SECOND ARGUMENT... RUNS times each in DIR, the order swapped every
run, output to /dev/null. Wall time from the clock, processor time (user + system) from wait4.
A benchmark, not a test: it never fails on a time.
"""
import os
import statistics
import sys
import time


def main():
    if len(sys.argv) < 6 or sys.argv[5] != "--":
        sys.exit(__doc__)
    folder, runs, first, second, arguments = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[6:]
    builds = {"first": os.path.realpath(first), "second": os.path.realpath(second)}
    os.chdir(folder)
    null = os.open(os.devnull, os.O_WRONLY)
    times = {name: [] for name in builds}
    for run in range(runs):
        order = ["first", "second"] if run % 2 == 0 else ["second", "first"]
        for name in order:
            start = time.perf_counter()
            pid = os.fork()
            if pid == 0:
                os.dup2(null, 1)
                os.dup2(null, 2)
                os.execv(builds[name], [builds[name]] + arguments)
            _, status, usage = os.wait4(pid, 0)
            if status != 0:
                print(f"warning: {builds[name]} ended with status {status}", file=sys.stderr)
            times[name].append((time.perf_counter() - start, usage.ru_utime + usage.ru_stime,
                                usage.ru_utime, usage.ru_stime))
    for name, path in builds.items():
        wall = [t[0] for t in times[name]]
        cpu = [t[1] for t in times[name]]
        print(f"{name:6s} {path}: wall min {min(wall) * 1e3:.1f} median {statistics.median(wall) * 1e3:.1f} ms,"
              f" cpu min {min(cpu) * 1e3:.1f} median {statistics.median(cpu) * 1e3:.1f} ms")
    for label, index in (("wall", 0), ("cpu", 1), ("user", 2), ("system", 3)):
        a = [t[index] for t in times["second"]]
        b = [t[index] for t in times["first"]]
        if min(b) > 0 and statistics.median(b) > 0:
            print(f"ratio second / first, {label}: min {min(a) / min(b):.3f}, median {statistics.median(a) / statistics.median(b):.3f}")
    with open("/proc/loadavg") as load:
        print("load", " ".join(load.read().split()[:3]), "(1, 5, 15 min) at the end")


main()
