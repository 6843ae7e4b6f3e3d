#!/usr/bin/env bash
# Loads large generated TAP files through `lumenprobe-cli selected` (the whole
# load: reader, expansion, screen marks, selection; nothing printed) and
# reports time, rows per second and the memory each row costs beyond the
# file's own bytes (peak memory less that of loading an empty file).
#
# usage: bench/tap-load.sh [RECORDS] [RUNS]   (default 1000000 records, 3 runs)
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
records=${1:-1000000}
runs=${2:-3}
cli=$("$here/release-cli.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$records" <<'PY'
import struct, sys
work, n = sys.argv[1], int(sys.argv[2])
open(f"{work}/empty.tap", "wb").close()
# Zero-length records: the most rows per byte a TAP file can hold.
open(f"{work}/zero-length-records.tap", "wb").write(b"\0\0" * n)
# Header and body pairs of a real-looking tape, a quarter as many pairs.
def rec(flag, body):
    c = flag
    for b in body: c ^= b
    return struct.pack("<H", len(body) + 2) + bytes([flag]) + body + bytes([c])
header = bytes([3]) + b"CODE      " + struct.pack("<HHH", 256, 32768, 32768)
pair = rec(0, header) + rec(255, bytes(range(256)))
open(f"{work}/header-body-pairs.tap", "wb").write(pair * (n // 4))
PY

python3 - "$here" "$runs" "$cli" "$work" <<'PY'
import os, subprocess, sys
sys.path.insert(0, sys.argv[1])
from measure import measure
runs, cli, work = int(sys.argv[2]), sys.argv[3], sys.argv[4]
_, _, baseline = measure([cli, 'selected', f'{work}/empty.tap'], runs)
for name in ('zero-length-records.tap', 'header-body-pairs.tap'):
    tape = f'{work}/{name}'
    rows = subprocess.run([cli, 'rows', tape], capture_output=True, check=True).stdout.count(b'\n')
    wall, cpu, peak = measure([cli, 'selected', tape], runs)
    per_row = (peak - baseline - os.path.getsize(tape)) / rows
    print(f'{name}: {rows:,} rows in {wall:.2f} s ({rows / wall:,.0f} rows/s), '
          f'peak {peak / 1e6:.1f} MB, {per_row:.0f} bytes a row beyond the file')
PY
