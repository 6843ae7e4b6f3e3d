#!/usr/bin/env python3
"""Writes sample.tap: a BASIC loader, a SCREEN$ drawn here, and a few bytes of code.

Run from this folder: python3 make-sample.py
"""

def tap_record(flag, body):
    data = bytes([flag]) + body
    checksum = 0
    for b in data:
        checksum ^= b
    data += bytes([checksum])
    return len(data).to_bytes(2, "little") + data


def header(kind, name, length, param1, param2):
    return (bytes([kind]) + name.ljust(10).encode("ascii")
            + length.to_bytes(2, "little") + param1.to_bytes(2, "little") + param2.to_bytes(2, "little"))


def number(n):
    # A BASIC number: its digits, then 0x0E and the five-byte small-integer form.
    return str(n).encode("ascii") + bytes([0x0E, 0, 0, n & 0xFF, n >> 8, 0])


def line(number_, body):
    body += b"\x0d"
    return number_.to_bytes(2, "big") + len(body).to_bytes(2, "little") + body


REM, BORDER, PAPER, INK, CLS, LOAD, SCREEN, PAUSE, CODE, RANDOMIZE, USR = (
    0xEA, 0xE7, 0xDA, 0xD9, 0xFB, 0xEF, 0xAA, 0xF2, 0xAF, 0xF9, 0xC0)
program = (
    line(10, bytes([REM]) + b" Lumenprobe sample tape")
    + line(20, bytes([BORDER]) + number(0) + b":" + bytes([PAPER]) + number(0) + b":"
           + bytes([INK]) + number(7) + b":" + bytes([CLS]))
    + line(30, bytes([LOAD]) + b'""' + bytes([SCREEN]))
    + line(40, bytes([LOAD]) + b'""' + bytes([CODE]))
    + line(50, bytes([RANDOMIZE, USR]) + number(32768) + b":" + bytes([PAUSE]) + number(0))
)

# The screen: a title in large block letters, eight colour bars, a dither
# ramp, a flashing word and the four diagonal stripes in the corner.
W, H = 256, 192
pixels = [[0] * W for _ in range(H)]  # colour index per pixel, -1 for black paper
for y in range(H):
    for x in range(W):
        pixels[y][x] = -1
attr = [[0o07] * 32 for _ in range(24)]  # default: white ink on black paper

FONT = {  # capitals five pixels high, most of them three wide
    "L": ["100", "100", "100", "100", "111"], "U": ["101", "101", "101", "101", "111"],
    "M": ["10001", "11011", "10101", "10001", "10001"], "E": ["111", "100", "110", "100", "111"],
    "N": ["1001", "1101", "1011", "1001", "1001"], "P": ["110", "101", "110", "100", "100"],
    "R": ["110", "101", "110", "101", "101"], "O": ["111", "101", "101", "101", "111"],
    "B": ["110", "101", "110", "101", "110"], "S": ["011", "100", "010", "001", "110"],
    "A": ["010", "101", "111", "101", "101"], "F": ["111", "100", "110", "100", "100"],
    "H": ["101", "101", "111", "101", "101"], " ": ["000"] * 5,
}


def text_width(text):
    return sum(len(FONT[ch][0]) + 1 for ch in text) - 1


def big_text(text, x0, y0, scale, colour):
    left = 0
    for ch in text:
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels[y0 + row * scale + dy][x0 + (left + col) * scale + dx] = colour
        left += len(FONT[ch][0]) + 1


big_text("LUMENPROBE", (W - text_width("LUMENPROBE") * 4) // 2 // 8 * 8, 16, 4, 7)  # rows 2..4
for bar in range(8):                            # colour bars, rows 8..10
    for cy in range(8, 11):
        for cx in range(4 * bar, 4 * bar + 4):
            attr[cy][cx] = (bar << 3) | (0 if bar >= 4 else 7) | 0x40
for y in range(104, 128):                       # dither ramp, rows 13..15
    for x in range(W):
        level = x // 32                          # 0..7 from black to white
        if (x * 7 + y * 3) % 8 < level:
            pixels[y][x] = 7
big_text("FLASH", 8, 144, 2, 6)                 # rows 18..19
for cy in range(18, 20):
    for cx in range(1, 6):
        attr[cy][cx] = 0x80 | 0x40 | (2 << 3) | 6   # flashing yellow on red
stripes = [2, 6, 4, 5]                          # red, yellow, green, cyan
for y in range(128, H):
    for x in range(160, W):
        u = x - (H - 1 - y) - 160
        s = u // 16
        if 0 <= s < 4:
            pixels[y][x] = stripes[s]

# Cells with drawn pixels: paper the lower colour, ink the higher one.
for cy in range(24):
    for cx in range(32):
        colours = sorted({pixels[cy * 8 + k][cx * 8 + b] for k in range(8) for b in range(8)})
        if colours == [-1]:
            continue
        if len(colours) == 1:
            attr[cy][cx] = (colours[0] << 3) | 0x40 | (attr[cy][cx] & 0x80)
            for k in range(8):
                for b in range(8):
                    pixels[cy * 8 + k][cx * 8 + b] = -1
            continue
        paper, ink = colours[0], colours[-1]
        if cy in (18, 19) and 1 <= cx <= 5:
            continue  # the flashing word keeps its attributes
        attr[cy][cx] = ((max(paper, 0)) << 3) | ink | 0x40

screen = bytearray(6912)
for y in range(H):
    for cx in range(32):
        ink = attr[y // 8][cx] & 7
        byte = 0
        for b in range(8):
            p = pixels[y][cx * 8 + b]
            if p != -1 and (p == ink or attr[y // 8][cx] & 0x80):
                byte |= 0x80 >> b
        offset = ((y & 0xC0) << 5) | ((y & 0x07) << 8) | ((y & 0x38) << 2) | cx
        screen[offset] = byte
for cy in range(24):
    for cx in range(32):
        screen[6144 + cy * 32 + cx] = attr[cy][cx]

code = bytes([0x3E, 0x02,        # LD A,2      red border
              0xD3, 0xFE,        # OUT (254),A
              0xC9])             # RET

tape = (tap_record(0x00, header(0, "sample", len(program), 10, len(program)))
        + tap_record(0xFF, program)
        + tap_record(0x00, header(3, "screen", 6912, 16384, 32768))
        + tap_record(0xFF, bytes(screen))
        + tap_record(0x00, header(3, "code", len(code), 32768, 32768))
        + tap_record(0xFF, code))
with open("sample.tap", "wb") as f:
    f.write(tape)
print(f"sample.tap: {len(tape)} bytes")
