#!/usr/bin/env python3
"""A W x H bitmap whose every pixel tells where it is:
rgb(x mod 256, y mod 256, (3x + 5y) mod 256).
Usage: where_bmp.py OUT.bmp W H"""
import struct
import sys

path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
row = (3 * w + 3) & ~3
data = bytearray()
for y in reversed(range(h)):
    line = bytearray()
    for x in range(w):
        line += bytes(((3 * x + 5 * y) % 256, y % 256, x % 256))
    data += line + bytes(row - len(line))
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open(path, "wb") as out:
    out.write(header + info + data)
