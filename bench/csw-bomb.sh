#!/usr/bin/env bash
# Times loading zlib bombs in CSW pulse data with `lumenprobe-cli rows`
# (Release build) and prints wall clock and peak memory per file. The bombs
# are zeros packed about 1000:1, so they would inflate to gigabytes; the reader
# must refuse each at its fixed inflation ceiling within about a second.
# Two recordings that do load show the cost of ordinary and of ceiling-sized
# data next to them.
#
#   csw-2MB-bomb.csw     2 MB of Z-RLE (2 GB inflated), header claims 0xFFFFFFFF pulses
#   tzx-1MB-bomb.tzx     one CSW recording block of 1 MB (1 GB inflated)
#   tzx-4MB-bomb.tzx     one CSW recording block of 4 MB (4 GB inflated)
#   csw-26MB-noise.csw   26 MB of varied pulses (ten minutes at 44.1 kHz), loads
#   csw-250MB-flat.csw   250 MB of one-sample pulses packed 1000:1, loads
#
# usage: bench/csw-bomb.sh
#   LUMENPROBE_CLI=path   use this lumenprobe-cli instead of building one
#                         (in build/bench-release)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"

cli=$("$here/release-cli.sh")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import random, struct, sys, zlib
work = sys.argv[1]

# A zlib stream of n x 16 MiB of zeros without deflating gigabytes: after a
# sync flush the window holds only zeros, so every further chunk packs to the
# same bytes. An empty final stored block and the Adler-32 of the zeros end it.
def zero_bomb(chunks):
    chunk = bytes(1 << 24)
    c = zlib.compressobj(6)
    first = c.compress(chunk) + c.flush(zlib.Z_SYNC_FLUSH)
    steady = c.compress(chunk) + c.flush(zlib.Z_SYNC_FLUSH)
    total = chunks << 24
    adler = ((total % 65521) << 16) | 1
    return first + steady * (chunks - 1) + b"\x01\x00\x00\xff\xff" + adler.to_bytes(4, "big")

def csw(stated, zrle):
    # signature, 26, version 2.0; rate, pulse count, Z-RLE, flags, no
    # extension, encoding application
    return (b"Compressed Square Wave\x1a\x02\x00" + struct.pack("<II", 44100, stated) +
            bytes([2, 0, 0]) + b"bench".ljust(16, b"\0") + zrle)

def tzx_with_csw_block(zrle):
    # TZX 1.20; block 18h: length, pause, rate (3 bytes), Z-RLE, pulse count
    return (b"ZXTape!\x1a\x01\x14" + b"\x18" + struct.pack("<IH", 10 + len(zrle), 1000) +
            struct.pack("<I", 44100)[:3] + bytes([2]) + struct.pack("<I", 0xFFFFFFFF) + zrle)

def write(name, data):
    open(f"{work}/{name}", "wb").write(data)

write("csw-2MB-bomb.csw", csw(0xFFFFFFFF, zero_bomb(128)))
write("tzx-1MB-bomb.tzx", tzx_with_csw_block(zero_bomb(64)))
write("tzx-4MB-bomb.tzx", tzx_with_csw_block(zero_bomb(256)))

# One-byte pulses of 1 to 40 samples: little for deflate to find.
rng = random.Random(1)
noise = bytes(rng.randrange(1, 41) for _ in range(26 * 1000 * 1000))
write("csw-26MB-noise.csw", csw(len(noise), zlib.compress(noise, 6)))
flat = bytes([1]) * (250 << 20)
write("csw-250MB-flat.csw", csw(len(flat), zlib.compress(flat, 6)))
PY

printf '%-20s %10s %8s %10s  %s\n' file "size" seconds "peak KB" result
for name in csw-2MB-bomb.csw tzx-1MB-bomb.tzx tzx-4MB-bomb.tzx csw-26MB-noise.csw csw-250MB-flat.csw; do
    f="$work/$name"
    status=0
    /usr/bin/time -o "$work/time" -f '%e %M' "$cli" rows "$f" >"$work/rows" 2>"$work/err" || status=$?
    read -r seconds peak < <(tail -1 "$work/time")
    if [[ $status -eq 0 ]]; then result="loaded, $(wc -l <"$work/rows") rows"
    else result="failed: $(grep -v '^Command exited' "$work/err" | head -1)"; fi
    printf '%-20s %10d %8s %10s  %s\n' "$name" "$(stat -c %s "$f")" "$seconds" "$peak" "$result"
done
