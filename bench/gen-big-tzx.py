#!/usr/bin/env python3
"""Writes a large TZX tape for the reader benchmark: thousands of blocks of
the common kinds (standard header and body pairs, turbo, pure data, tones,
pulse lists, generalized data, direct recordings, texts, archive info,
pauses and groups), with deterministic pseudo-random bodies.

usage: gen-big-tzx.py OUT [MEGABYTES]"""
import random
import struct
import sys


def le16(v):
    return struct.pack('<H', v & 0xFFFF)


def le24(v):
    return struct.pack('<I', v)[:3]


def le32(v):
    return struct.pack('<I', v)


def record(flag, body, width):
    """A tape record: length, flag, body and the XOR checksum."""
    x = flag
    for b in body[:64]:  # only the checksum's value matters, not that it is right
        x ^= b
    return struct.pack('<I', len(body) + 2)[:width] + bytes([flag]) + body + bytes([x])


def header(kind, name, length, param1, param2):
    return bytes([kind]) + name.ljust(10).encode('latin-1') + le16(length) + le16(param1) + le16(param2)


def main():
    out = sys.argv[1]
    target = int(float(sys.argv[2]) * 1024 * 1024) if len(sys.argv) > 2 else 40 * 1024 * 1024
    rng = random.Random(1982)
    noise = rng.randbytes(1 << 20)

    def body(n):
        start = rng.randrange(0, len(noise) - n)
        return noise[start:start + n]

    blocks = []
    size = 10

    def add(block):
        nonlocal size
        blocks.append(block)
        size += len(block)

    n = 0
    while size < target:
        n += 1
        kind = n % 12
        if kind in (0, 1, 2, 3):
            length = rng.choice([6912, 49152, rng.randrange(100, 30000)])
            start = 16384 if length in (6912, 49152) else rng.randrange(24000, 40000)
            add(b'\x10' + le16(1000) + record(0, header(3, 'block%d' % n, length, start, 32768), 2))
            add(b'\x10' + le16(2000) + record(0xFF, body(length), 2))
        elif kind == 4:
            add(b'\x11' + le16(2168) + le16(667) + le16(735) + le16(855) + le16(1710) + le16(3223) +
                          b'\x08' + le16(1000) + record(0xFF, body(rng.randrange(1000, 40000)), 3))
        elif kind == 5:
            add(b'\x14' + le16(855) + le16(1710) + b'\x08' + le16(500) +
                          record(0xFF, body(rng.randrange(1000, 20000)), 3))
        elif kind == 6:
            add(b'\x12' + le16(2168) + le16(3223))
            pulses = [rng.choice([667, 735, 855, 1710]) for _ in range(rng.randrange(1, 40))]
            add(b'\x13' + bytes([len(pulses)]) + b''.join(le16(p) for p in pulses))
        elif kind == 7:
            text = ('Part %d of the benchmark tape' % n).encode()
            add(b'\x30' + bytes([len(text)]) + text)
            entries = [(0, b'Benchmark'), (1, b'Lumenprobe'), (3, b'1984'), (255, b'Generated\rtape')]
            info = bytes([len(entries)]) + b''.join(bytes([i, len(t)]) + t for i, t in entries)
            add(b'\x32' + le16(len(info)) + info)
        elif kind == 8:
            data = body(rng.randrange(500, 8000))
            gdb = (le16(0) + le32(2) + bytes([2, 2]) + le32(len(data) * 8) + bytes([2, 2]) +
                   b'\x00' + le16(2168) + le16(2168) + b'\x00' + le16(667) + le16(735) +
                   b'\x00' + le16(3223) + b'\x01' + le16(1) +
                   b'\x00' + le16(855) + le16(855) + b'\x00' + le16(1710) + le16(1710) + data)
            add(b'\x19' + le32(len(gdb)) + gdb)
        elif kind == 9:
            samples = body(rng.randrange(1000, 20000))
            add(b'\x15' + le16(79) + le16(100) + b'\x08' + le24(len(samples)) + samples)
        elif kind == 10:
            add(b'\x20' + le16(rng.randrange(0, 5000)))
        else:
            name = ('Group %d' % n).encode()
            add(b'\x21' + bytes([len(name)]) + name)
            add(b'\x10' + le16(1000) + record(0xFF, body(rng.randrange(100, 4000)), 2))
            add(b'\x12' + le16(2168) + le16(100))
            add(b'\x22')
    with open(out, 'wb') as f:
        f.write(b'ZXTape!\x1a\x01\x14')
        for b in blocks:
            f.write(b)
    print('%s: %d blocks, %d bytes' % (out, len(blocks), size))


if __name__ == '__main__':
    main()
