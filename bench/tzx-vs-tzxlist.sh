#!/usr/bin/env bash
# Loads large TZX tapes with `lumenprobe-cli rows` (Release build, whole-file
# and block CRCs on) and lists the same files with tzxlist (Debian package
# fuse-emulator-utils), in the same run, and prints both: wall clock and CPU
# (user + system), best of the runs, and peak memory. The tapes: one made by
# gen-big-tzx.py (MEGABYTES), and the shared benchmark tape when present.
#
# usage: bench/tzx-vs-tzxlist.sh [MEGABYTES] [RUNS]
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
#                         (in build/bench-release)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
megabytes="${1:-40}"
runs="${2:-3}"

"$here/need-peer.sh" tzxlist

cli=$("$here/release-cli.sh")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tapes=("$work/big.tzx")
python3 "$here/gen-big-tzx.py" "$work/big.tzx" "$megabytes"
# The shared benchmark tape (43 MB, 11,600 rows of mixed block kinds), when
# the shared folder is beside the checkout.
shared_maker="$root/../shared/bench/make_big_tzx.py"
if [[ -f "$shared_maker" ]]; then
    python3 "$shared_maker" "$work/shared-4000.tzx" 4000 >/dev/null
    tapes+=("$work/shared-4000.tzx")
fi

for tape in "${tapes[@]}"; do
    # Both must read the whole tape without error before they are timed.
    "$cli" rows --set CalcCRC32=1 "$tape" >"$work/rows.txt"
    tzxlist "$tape" >"$work/tzxlist.txt"
    echo "$(basename "$tape"): $(stat -c %s "$tape") bytes, rows: $(wc -l <"$work/rows.txt"), tzxlist blocks: $(grep -c '^--= Block' "$work/tzxlist.txt")"
    python3 - "$here" "$runs" "$cli" "$tape" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from measure import measure, report
runs, cli, tape = int(sys.argv[2]), sys.argv[3], sys.argv[4]
ours = measure([cli, 'rows', '--set', 'CalcCRC32=1', tape], runs)
peer = measure(['tzxlist', tape], runs)
report('  lumenprobe-cli rows', ours)
report('  tzxlist', peer)
print('  ratio (ours/tzxlist): %.2f wall  %.2f cpu  %.2f peak memory' % (ours[0] / peer[0], ours[1] / peer[1], ours[2] / peer[2]))
PY
done
