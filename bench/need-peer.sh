#!/usr/bin/env bash
# Installs the Debian package of a peer the benchmarks time against when TOOL
# is not on the PATH: PACKAGE, by default fuse-emulator-utils (tzxlist,
# listbasic, snapdump ...).
#
# usage: bench/need-peer.sh TOOL [PACKAGE]
set -euo pipefail
command -v "$1" >/dev/null && exit 0
package="${2:-fuse-emulator-utils}"
sudo=(); [[ "$(id -u)" -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" apt-get install -y -qq "$package" >/dev/null ||
    { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq "$package" >/dev/null; }
