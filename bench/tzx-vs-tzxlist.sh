#!/usr/bin/env bash
# Loads a large generated TZX tape (tens of MB, thousands of blocks) with
# `lumenprobe-cli rows` (Release build, whole-file and block CRCs on) and lists
# the same file with tzxlist (Debian package fuse-emulator-utils), in the same
# run, and prints both times: wall clock and CPU (user + system), best of the
# runs.
#
# usage: bench/tzx-vs-tzxlist.sh [MEGABYTES] [RUNS]
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
#                         (in build/bench-release)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
megabytes="${1:-40}"
runs="${2:-3}"

# The peer comes from Debian's fuse-emulator-utils; install it when missing.
if ! command -v tzxlist >/dev/null; then
    sudo=(); [[ "$(id -u)" -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get install -y -qq fuse-emulator-utils >/dev/null ||
        { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq fuse-emulator-utils >/dev/null; }
fi

cli="${LUMENPROBE_CLI:-}"
if [[ -z "$cli" ]]; then
    build="$root/build/bench-release"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMENPROBE_GUI=OFF \
        -DLUMENPROBE_TESTS=OFF >/dev/null
    cmake --build "$build" -j2 --target lumenprobe-cli >/dev/null
    cli="$build/lumenprobe-cli"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tape="$work/big.tzx"
python3 "$here/gen-big-tzx.py" "$tape" "$megabytes"

# Both must read the whole tape without error before they are timed.
"$cli" rows --set CalcCRC32=1 "$tape" >"$work/rows.txt"
tzxlist "$tape" >"$work/tzxlist.txt"
echo "rows: $(wc -l <"$work/rows.txt"), tzxlist blocks: $(grep -c '^--= Block' "$work/tzxlist.txt")"

python3 - "$runs" "$cli" "$tape" <<'PY'
import os, resource, subprocess, sys, time

runs, cli, tape = int(sys.argv[1]), sys.argv[2], sys.argv[3]

def measure(command):
    """Best wall and best CPU seconds of the runs, output thrown away."""
    best_wall = best_cpu = float('inf')
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best_wall, best_cpu = min(best_wall, wall), min(best_cpu, cpu)
    return best_wall, best_cpu

ours = measure([cli, 'rows', '--set', 'CalcCRC32=1', tape])
peer = measure(['tzxlist', tape])
print('lumenprobe-cli rows: %7.3f s wall  %7.3f s cpu' % ours)
print('tzxlist:             %7.3f s wall  %7.3f s cpu' % peer)
print('ratio (ours/tzxlist): %.2f wall  %.2f cpu' % (ours[0] / peer[0], ours[1] / peer[1]))
PY
