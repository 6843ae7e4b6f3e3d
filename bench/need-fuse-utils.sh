#!/usr/bin/env bash
# Installs Debian's fuse-emulator-utils (tzxlist, listbasic, snapdump ...),
# the peers the benchmarks time against, when TOOL is not on the PATH.
#
# usage: bench/need-fuse-utils.sh TOOL
set -euo pipefail
command -v "$1" >/dev/null && exit 0
sudo=(); [[ "$(id -u)" -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" apt-get install -y -qq fuse-emulator-utils >/dev/null ||
    { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq fuse-emulator-utils >/dev/null; }
