#!/usr/bin/env bash
# Loads large generated TAP files through lumenprobe-cli and reports rows per
# second. Usage: bench/tap-load.sh [RECORDS]   (default 300000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
records=${1:-300000}
build=$root/build/bench-release
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMENPROBE_TESTS=OFF -DLUMENPROBE_GUI=OFF >/dev/null
cmake --build "$build" --target lumenprobe-cli -j "$(nproc)" >/dev/null
cli=$build/lumenprobe-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$records" <<'PY'
import struct, sys
work, n = sys.argv[1], int(sys.argv[2])
# Zero-length records: the most rows per byte a TAP file can hold.
open(f"{work}/empty-records.tap", "wb").write(b"\0\0" * n)
# Header and body pairs of a real-looking tape.
def rec(flag, body):
    c = flag
    for b in body: c ^= b
    return struct.pack("<H", len(body) + 2) + bytes([flag]) + body + bytes([c])
header = bytes([3]) + b"CODE      " + struct.pack("<HHH", 256, 32768, 32768)
pair = rec(0, header) + rec(255, bytes(range(256)))
open(f"{work}/header-body-pairs.tap", "wb").write(pair * (n // 2))
PY

for f in "$work"/*.tap; do
  start=$(date +%s.%N)
  rows=$("$cli" rows "$f" | wc -l)
  end=$(date +%s.%N)
  python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); print(f'{sys.argv[3]}: {int(sys.argv[4])} rows in {s:.2f} s, {int(sys.argv[4])/s:,.0f} rows/s')" \
    "$start" "$end" "$(basename "$f")" "$rows"
done
