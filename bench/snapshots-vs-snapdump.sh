#!/usr/bin/env bash
# Loads every snapshot of the shared corpus (../shared/corpus: z80, sna, snx,
# szx, sp, slt, sem, sit, snp) with `lumenprobe-cli rows` (Release build,
# whole-file and block CRCs on) and with snapdump (Debian package
# fuse-emulator-utils) in the same run. Only files both read without error are
# timed. Prints per file and in total: wall clock and CPU (user + system),
# best of the runs, process start included, and peak memory.
#
# usage: bench/snapshots-vs-snapdump.sh [RUNS]
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
runs="${1:-5}"
corpus="$root/../shared/corpus"
[[ -d "$corpus" ]] || { echo "no corpus at $corpus"; exit 0; }

"$here/need-peer.sh" snapdump
cli=$("$here/release-cli.sh")

python3 - "$here" "$runs" "$cli" "$corpus" <<'PY'
import os, subprocess, sys
sys.path.insert(0, sys.argv[1])
from measure import measure, report
runs, cli, corpus = int(sys.argv[2]), sys.argv[3], sys.argv[4]
files = []
for folder in ('z80', 'sna', 'snx', 'szx', 'sp', 'slt', 'sem', 'sit', 'snp'):
    path = os.path.join(corpus, folder)
    if not os.path.isdir(path):
        continue
    for name in sorted(os.listdir(path)):
        if '.' not in name or name.endswith(('.txt', '.png', '.gz')):
            continue
        files.append(os.path.join(path, name))

def reads(command):
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

ours_total = [0.0, 0.0, 0]
peer_total = [0.0, 0.0, 0]
timed = 0
for f in files:
    ours_cmd = [cli, 'rows', '--set', 'CalcCRC32=1', f]
    peer_cmd = ['snapdump', f]
    if not reads(ours_cmd) or not reads(peer_cmd):
        continue
    ours, peer = measure(ours_cmd, runs), measure(peer_cmd, runs)
    timed += 1
    print(f'{os.path.relpath(f, corpus)}: {os.path.getsize(f)} bytes')
    report('  lumenprobe-cli rows', ours)
    report('  snapdump', peer)
    for total, r in ((ours_total, ours), (peer_total, peer)):
        total[0] += r[0]
        total[1] += r[1]
        total[2] = max(total[2], r[2])
print(f'all {timed} snapshots both read:')
report('  lumenprobe-cli rows (sum of bests)', ours_total)
report('  snapdump (sum of bests)', peer_total)
print('  ratio (ours/snapdump): %.2f wall  %.2f cpu  %.2f largest peak memory' % (
    ours_total[0] / peer_total[0], ours_total[1] / peer_total[1], ours_total[2] / peer_total[2]))
PY
