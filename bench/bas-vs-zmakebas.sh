#!/usr/bin/env bash
# Compiles a BASIC text of about KILOBYTES (default 40, made by
# gen-big-bas-text.py) with `lumenprobe-cli extract` (Release build: load,
# compile, write the program bytes) and with zmakebas (Debian package
# zmakebas: compile, write a tape) in the same run, and prints both: wall
# clock and CPU (user + system), best of the runs, process start included,
# and peak memory.
#
# usage: bench/bas-vs-zmakebas.sh [KILOBYTES] [RUNS]
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
kilobytes="${1:-40}"
runs="${2:-20}"

"$here/need-peer.sh" zmakebas zmakebas

cli=$("$here/release-cli.sh")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
text="$work/big.bas"
python3 "$here/gen-big-bas-text.py" "$text" "$kilobytes"
# Rows: file type, file info, the header, the program.
"$cli" extract "$text" --row 3 -o "$work/ours.bin"
zmakebas -o "$work/peer.tap" "$text"
echo "$(basename "$text"): $(stat -c %s "$text") bytes of text, $(wc -l <"$text") lines;" \
     "program: ours $(stat -c %s "$work/ours.bin") bytes, zmakebas tape $(stat -c %s "$work/peer.tap") bytes"
python3 - "$here" "$runs" "$cli" "$text" "$work" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from measure import measure, report
runs, cli, text, work = int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
ours = measure([cli, 'extract', text, '--row', '3', '-o', work + '/ours.bin'], runs)
peer = measure(['zmakebas', '-o', work + '/peer.tap', text], runs)
report('  lumenprobe-cli extract', ours)
report('  zmakebas', peer)
print('  ratio (ours/zmakebas): %.2f wall  %.2f cpu  %.2f peak memory' % (ours[0] / peer[0], ours[1] / peer[1], ours[2] / peer[2]))
PY
