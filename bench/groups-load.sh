#!/usr/bin/env bash
# Loads tapes whose cost once grew with the square of their size, through
# `lumenprobe-cli selected` (Release build), and prints time and peak memory:
#   groups-N.tzx        N small TZX groups, each packed into a meta block
#                       ("ImplodeTZXGroups" on, the default)
#   nested-N.khm        a meta file of N meta blocks nested in each other, all
#                       unfolded after loading ("ImplodeTZXGroups" off)
# Each size is twice the one before, so a cost that doubles with it is linear.
# The nested files' rows carry CRCs of every level's data, which is the
# square of the depth in bytes; that part grows as the square by nature.
#
# usage: bench/groups-load.sh [RUNS]
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-3}
cli=$("$here/release-cli.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]

def groups(n):
    tape = bytearray(b'ZXTape!\x1a\x01\x14')
    for _ in range(n):
        tape += b'\x21\x01g'      # group start "g"
        tape += b'\x30\x01x'      # text description "x"
        tape += b'\x22'           # group end
    return bytes(tape)

def meta_header():
    return b'Kalvenhart Meta File' + bytes([26]) + struct.pack('<i', 104) + bytes(16)

def meta_record(kind, data, values, relative):
    return struct.pack('<HiiiiI', kind, len(data), -1, len(values), relative, 0) + bytes(12) + values + data

def nested(depth):
    # Each level: group start, the meta block of the level inside, group end.
    inner = meta_header()
    for _ in range(depth):
        inner = (meta_header() + meta_record(42, b'', b'g', 0) + meta_record(159, inner, b'm', 1) +
                 meta_record(43, b'', b'', 2))
    return inner

for n in (25000, 50000, 100000):
    open(f'{work}/groups-{n}.tzx', 'wb').write(groups(n))
for n in (4000, 8000, 16000):
    open(f'{work}/nested-{n}.khm', 'wb').write(nested(n))
PY

python3 - "$here" "$runs" "$cli" "$work" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from measure import measure, report
runs, cli, work = int(sys.argv[2]), sys.argv[3], sys.argv[4]
for n in (25000, 50000, 100000):
    report(f'groups-{n}.tzx', measure([cli, 'selected', f'{work}/groups-{n}.tzx'], runs))
for n in (4000, 8000, 16000):
    report(f'nested-{n}.khm', measure([cli, 'selected', '--set', 'ImplodeTZXGroups=0', f'{work}/nested-{n}.khm'], runs))
PY
