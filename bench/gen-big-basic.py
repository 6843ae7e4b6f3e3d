#!/usr/bin/env python3
"""Writes a TAP tape holding one BASIC program of about KILOBYTES (default 40):
varied lines with keywords, strings, numbers and their hidden five-byte
values, colour controls, block graphics, user-defined graphics, FOR loops,
IF ... THEN and REM lines, followed by a few variables.

usage: bench/gen-big-basic.py OUT.tap [KILOBYTES]"""
import struct, sys


def number(value):
    # Small integers in the integer form the ROM stores after a literal.
    return bytes([0x0E, 0, 0]) + struct.pack('<H', value) + b'\0'


def literal(value):
    return str(value).encode() + number(value)


def line(n, body):
    body = body + b'\x0D'
    return struct.pack('>H', n) + struct.pack('<H', len(body)) + body


def body_of(i):
    kind = i % 8
    if kind == 0:
        return b'\xF5' + b'"Line ' + str(i).encode() + b' of the program \x60 \x7F"'
    if kind == 1:
        return b'\xEB' + b'a=' + literal(1) + b'\xCC' + literal(i % 200) + b':\xF4' + literal(23296) + b',a:\xF3a'
    if kind == 2:
        return b'\xFA' + b'a>' + literal(i % 50) + b'\xCB\xEC' + literal(i * 10 % 9990)
    if kind == 3:
        return b'\xEA' + b' a remark with graphics \x81\x87\x8F and UDGs \x90\x91\xA4'
    if kind == 4:
        return b'\xF1' + b'score=score+' + literal(i % 1000) + b'*\xBE' + literal(23672)
    if kind == 5:
        return b'\xF5\x10\x02\x11\x06' + b'"colour"' + b';\xAC' + literal(i % 22) + b',' + literal(i % 32) + b';"\x16\x01\x02x"'
    if kind == 6:
        return b'\xE4' + b','.join(literal(v) for v in range(i % 7, i % 7 + 6))
    return b'\xF1' + b'a$=\xC2' + literal(65 + i % 26) + b'+\xC1' + b'a:\xF5\xB1' + b'a$'


def main():
    out = sys.argv[1]
    kilobytes = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    program = bytearray()
    n = 1
    while len(program) < kilobytes * 1024:
        program += line(n, body_of(n))
        n += 1
    variables = b'a\0\0\x05\0\0' + b'\x80'
    data = bytes(program) + variables
    header = bytes([0]) + b'bigbasic  ' + struct.pack('<HHH', len(data), 0x8000, len(program))

    def record(flag, payload):
        block = bytes([flag]) + payload
        check = 0
        for b in block:
            check ^= b
        return struct.pack('<H', len(block) + 1) + block + bytes([check])

    with open(out, 'wb') as f:
        f.write(record(0, header) + record(255, data))


if __name__ == '__main__':
    main()
