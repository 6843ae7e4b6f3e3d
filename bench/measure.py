#!/usr/bin/env python3
"""Runs a command several times with its output thrown away and prints the best
wall clock, the best CPU time (user + system) and the largest peak memory of
the runs, each measured for that one process.

usage: bench/measure.py RUNS LABEL COMMAND...
       prints: LABEL  wall MS  cpu MS  peak MB
As a module: measure(command, runs) -> (wall, cpu, peak_bytes)."""
import os, subprocess, sys, tempfile, time

GNU_TIME = '/usr/bin/time'


def peak_memory(command):
    """The command's own peak resident memory in bytes. Linux keeps the
    parent's high-water mark across exec, so a child forked from this Python
    process would report Python's size: GNU time, a small program, forks the
    command itself and reports its peak. Without it, nothing (None)."""
    if not os.path.exists(GNU_TIME):
        return None
    with tempfile.NamedTemporaryFile('r') as out:
        subprocess.run([GNU_TIME, '-f', '%M', '-o', out.name] + command, stdout=subprocess.DEVNULL, check=True)
        return int(out.read().split()[-1]) * 1024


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
    exact = peak_memory(command)
    return best_wall, best_cpu, exact if exact is not None else peak


def report(label, result):
    wall, cpu, peak = result
    print(f'{label:<40} wall {wall * 1e3:9.2f} ms  cpu {cpu * 1e3:9.2f} ms  peak {peak / 1e6:8.1f} MB')


if __name__ == '__main__':
    runs, label, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    report(label, measure(command, runs))
