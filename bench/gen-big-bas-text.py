#!/usr/bin/env python3
"""Writes a BASIC program as text, about KILOBYTES long (default 40), in the
dialect both compilers read: numbered lines with keywords, strings, numbers,
block graphics and user-defined graphics written as escapes, FOR loops,
IF ... THEN, DEF FN and REM lines.

usage: bench/gen-big-bas-text.py OUT.bas [KILOBYTES]"""
import sys


def statement(i):
    kind = i % 8
    if kind == 0:
        return 'PRINT "Line %d of the program ` \\*"' % i
    if kind == 1:
        return 'FOR a=1 TO %d: POKE 23296,a: NEXT a' % (i % 200)
    if kind == 2:
        return 'IF a>%d THEN GO TO %d' % (i % 50, i * 10 % 9990)
    if kind == 3:
        return 'REM a remark with graphics \\\' \\:\' \\:: and UDGs \\a\\b\\u'
    if kind == 4:
        return 'LET score=score+%d*PEEK 23672: LET x=%d.%d' % (i % 1000, i % 97, i % 13)
    if kind == 5:
        return 'PRINT AT %d,%d;"colour";TAB 3;INK 2;PAPER 6;"x"' % (i % 22, i % 32)
    if kind == 6:
        return 'DATA ' + ','.join(str(v) for v in range(i % 7, i % 7 + 6)) + ': DEF FN f(x)=x*x+SIN x'
    return 'LET a$=CHR$ %d+STR$ a: PRINT LEN a$;1E%d' % (65 + i % 26, i % 30)


def main():
    out = sys.argv[1]
    kilobytes = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    text = []
    size = 0
    n = 1
    while size < kilobytes * 1024 and n <= 9999:
        line = '%d %s\n' % (n, statement(n))
        text.append(line)
        size += len(line)
        n += 1
    with open(out, 'w') as f:
        f.write(''.join(text))


if __name__ == '__main__':
    main()
