#!/usr/bin/env bash
# Disassembles the whole memory of a 48K snapshot (4000h to FFFFh, 49152
# bytes of a real game: the snapshot's "Standard data" row, kept whole with
# AutoExpandFiles=0) with `lumenprobe-cli disasm` (Release build, hexadecimal)
# and the same bytes, extracted to a file, with z80dasm (Debian package
# z80dasm) in the same run. Both print an address, the bytes and the
# instruction per line (z80dasm -a -t). Prints wall clock and CPU (user +
# system), best of the runs, process start included, and peak memory. Our
# time includes loading and decompressing the snapshot; the peer reads the
# raw bytes.
#
# usage: bench/disasm-vs-z80dasm.sh [SNAPSHOT] [RUNS]
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
snapshot="${1:-$root/../shared/corpus/z80/3dmonst3.z80}"
runs="${2:-20}"
[[ -f "$snapshot" ]] || { echo "no snapshot at $snapshot"; exit 0; }

"$here/need-peer.sh" z80dasm z80dasm

cli=$("$here/release-cli.sh")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
settings=(--set AutoExpandFiles=0 --set SystemVariablesHexadecimal=1)
# The memory row: "Standard data" (kind 18) of the list.
row=$("$cli" rows "$snapshot" "${settings[@]}" | awk -F'\t' '$1 == 18 && $3 ~ /Standard data/ { print NR - 1; exit }')
[[ -n "$row" ]] || { echo "$(basename "$snapshot"): no Standard data row"; exit 1; }
"$cli" extract "$snapshot" --row "$row" "${settings[@]}" -o "$work/memory.bin"
address=$("$cli" rows "$snapshot" "${settings[@]}" | awk -F'\t' -v r="$((row + 1))" 'NR == r { print $6 }')
"$cli" disasm "$snapshot" --row "$row" "${settings[@]}" >"$work/ours.txt"
z80dasm -a -t -g "$address" "$work/memory.bin" >"$work/peer.txt" 2>/dev/null
echo "$(basename "$snapshot"): row $row, $(stat -c %s "$work/memory.bin") bytes at $address;" \
     "lines: ours $(wc -l <"$work/ours.txt"), z80dasm $(grep -c ';[0-9a-f]\{4\}'$'\t' "$work/peer.txt")"

python3 - "$here" "$runs" "$cli" "$snapshot" "$row" "$address" "$work/memory.bin" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from measure import measure, report
runs, cli, snapshot, row, address, memory = int(sys.argv[2]), *sys.argv[3:]
settings = ['--set', 'AutoExpandFiles=0', '--set', 'SystemVariablesHexadecimal=1']
ours = measure([cli, 'disasm', snapshot, '--row', row] + settings, runs)
# z80dasm warns on standard error that the code is no 8080 code; the
# warning is thrown away as its output is.
import os
saved = os.dup(2)
with open(os.devnull, 'w') as null:
    os.dup2(null.fileno(), 2)
    try:
        peer = measure(['z80dasm', '-a', '-t', '-g', address, memory], runs)
    finally:
        os.dup2(saved, 2)
report('  lumenprobe-cli disasm', ours)
report('  z80dasm -a -t', peer)
print('  ratio (ours/z80dasm): %.2f wall  %.2f cpu  %.2f peak memory' % (ours[0] / peer[0], ours[1] / peer[1], ours[2] / peer[2]))
PY
