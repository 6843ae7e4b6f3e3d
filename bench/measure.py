#!/usr/bin/env python3
"""Runs a command several times with its output thrown away and prints the best
wall clock, the best CPU time (user + system) and the largest peak memory of
the runs, each measured for that one process.

usage: bench/measure.py RUNS LABEL COMMAND...
       prints: LABEL  wall S  cpu S  peak MB
As a module: measure(command, runs) -> (wall, cpu, peak_bytes)."""
import os, subprocess, sys, time


def measure(command, runs=3):
    best_wall = best_cpu = float('inf')
    peak = 0
    for _ in range(runs):
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            raise SystemExit(f'{command[0]} failed with exit status {child.returncode}')
        best_wall = min(best_wall, wall)
        best_cpu = min(best_cpu, usage.ru_utime + usage.ru_stime)
        peak = max(peak, usage.ru_maxrss * 1024)  # ru_maxrss is in KiB on Linux
    return best_wall, best_cpu, peak


def report(label, result):
    wall, cpu, peak = result
    print(f'{label:<40} wall {wall:7.3f} s  cpu {cpu:7.3f} s  peak {peak / 1e6:8.1f} MB')


if __name__ == '__main__':
    runs, label, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    report(label, measure(command, runs))
