#!/usr/bin/env bash
# Lists a BASIC program of about KILOBYTES (default 40, made by
# gen-big-basic.py) with `lumenprobe-cli text` (Release build, the Text view's
# default settings) and with listbasic (Debian package fuse-emulator-utils) in
# the same run, and prints both: wall clock and CPU (user + system), best of
# the runs, process start included, and peak memory. Corpus tapes with long
# programs are timed too when the shared folder is beside the checkout.
#
# usage: bench/basic-vs-listbasic.sh [KILOBYTES] [RUNS]
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
kilobytes="${1:-40}"
runs="${2:-10}"

"$here/need-peer.sh" listbasic

cli=$("$here/release-cli.sh")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/gen-big-basic.py" "$work/big-basic.tap" "$kilobytes"
tapes=("$work/big-basic.tap")
corpus="$root/../shared/corpus"
for name in tzx/Fuller_Box_Orator_Demonstration.tzx tap/zqloader48.tap; do
    [[ -f "$corpus/$name" ]] && tapes+=("$corpus/$name")
done

for tape in "${tapes[@]}"; do
    # The first program row of the file, as `rows` lists it (kind 13).
    row=$("$cli" rows "$tape" | awk -F'\t' '$1 == 13 { print NR - 1; exit }')
    [[ -n "$row" ]] || { echo "$(basename "$tape"): no program row"; continue; }
    "$cli" text "$tape" --row "$row" >"$work/ours.txt"
    listbasic "$tape" >"$work/peer.txt"
    echo "$(basename "$tape"): $(stat -c %s "$tape") bytes, lines: ours $(wc -l <"$work/ours.txt"), listbasic $(wc -l <"$work/peer.txt")"
    python3 - "$here" "$runs" "$cli" "$tape" "$row" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from measure import measure, report
runs, cli, tape, row = int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
ours = measure([cli, 'text', tape, '--row', row], runs)
peer = measure(['listbasic', tape], runs)
report('  lumenprobe-cli text', ours)
report('  listbasic', peer)
print('  ratio (ours/listbasic): %.2f wall  %.2f cpu  %.2f peak memory' % (ours[0] / peer[0], ours[1] / peer[1], ours[2] / peer[2]))
PY
done
