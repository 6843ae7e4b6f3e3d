#!/usr/bin/env bash
# Loads every disk image of the shared corpus (../shared/corpus: dsk, trd,
# scl, hobeta, mgt, img) with `lumenprobe-cli rows` (Release build, whole-file
# and block CRCs on): the reader, the body expansion and the printing of every
# row. Prints per image and in total the best wall clock and CPU time of the
# runs (process start included), peak memory, and the files on the disks
# (header rows) read per second.
#
# usage: bench/disks-load.sh [RUNS]
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
runs="${1:-5}"
corpus="$root/../shared/corpus"
[[ -d "$corpus" ]] || { echo "no corpus at $corpus"; exit 0; }

cli=$("$here/release-cli.sh")

python3 - "$here" "$runs" "$cli" "$corpus" <<'PY'
import os, subprocess, sys
sys.path.insert(0, sys.argv[1])
from measure import measure, report
runs, cli, corpus = int(sys.argv[2]), sys.argv[3], sys.argv[4]

# Header row kinds of the disk formats: DSK 133-141, TR-DOS 160-167, +D 257-274.
HEADER_KINDS = set(range(133, 142)) | set(range(160, 168)) | set(range(257, 275))

images = []
for folder in ('dsk', 'trd', 'scl', 'hobeta', 'mgt', 'img'):
    path = os.path.join(corpus, folder)
    if not os.path.isdir(path):
        continue
    for name in sorted(os.listdir(path)):
        if not name.endswith('.txt'):
            images.append(os.path.join(path, name))

total = [0.0, 0.0, 0]
total_files = 0
timed = 0
for image in images:
    command = [cli, 'rows', '--set', 'CalcCRC32=1', image]
    listing = subprocess.run(command, capture_output=True)
    if listing.returncode != 0:
        print(f'{os.path.relpath(image, corpus)}: not read ({listing.stderr.decode(errors="replace").strip()})')
        continue
    files = sum(1 for line in listing.stdout.splitlines() if int(line.split(b'\t', 1)[0]) in HEADER_KINDS)
    result = measure(command, runs)
    timed += 1
    total_files += files
    label = f'  {files} files'
    print(f'{os.path.relpath(image, corpus)}: {os.path.getsize(image)} bytes')
    report(label, result)
    total[0] += result[0]
    total[1] += result[1]
    total[2] = max(total[2], result[2])
print(f'all {timed} disk images read, {total_files} files on them:')
report('  lumenprobe-cli rows (sum of bests)', total)
print('  %.0f images/s  %.0f files/s (wall, process start included)' % (timed / total[0], total_files / total[0]))
PY
