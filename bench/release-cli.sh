#!/usr/bin/env bash
# Prints the path of the lumenprobe-cli the benchmarks time: $LUMENPROBE_CLI
# when set, else one built here with the Release configuration (in
# build/bench-release).
set -euo pipefail
if [[ -n "${LUMENPROBE_CLI:-}" ]]; then
  echo "$LUMENPROBE_CLI"
  exit 0
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-release
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMENPROBE_TESTS=OFF -DLUMENPROBE_GUI=OFF >/dev/null
cmake --build "$build" --target lumenprobe-cli -j "$(nproc)" >/dev/null
echo "$build/lumenprobe-cli"
