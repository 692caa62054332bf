#!/usr/bin/env python3
"""Writes the sample logo pictures of the logo maker (deterministic).

  gen_samples.py --out DIR [--only NAME]

shoplogo.bmp: 360 x 120, 1 bit (colour 0 black, colour 1 white), a framed
"SHOP" sign, about 12 % black. wide.pcx: 400 x 120, 8 bits with a grey
palette, run-length coded, wider than the RQ-K517V logo.
"""
import argparse
import os
import struct
import sys

W, H = 360, 120

# 5 x 7 letters, scaled up.
GLYPHS = {
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
}


def shoplogo_pixels():
    black = [[False] * W for _ in range(H)]
    # A frame of 3 dots, 4 dots inside the edge.
    for y in range(H):
        for x in range(W):
            inner = 4 <= x < W - 4 and 4 <= y < H - 4
            core = 7 <= x < W - 7 and 7 <= y < H - 7
            if inner and not core:
                black[y][x] = True
    # "SHOP" in 5 x 7 letters at scale 8 x 10 with a 1-dot stroke outline.
    sx, sy = 8, 10
    text = "SHOP"
    total = len(text) * 5 * sx + (len(text) - 1) * 2 * sx
    x0 = (W - total) // 2
    y0 = (H - 7 * sy) // 2
    for i, ch in enumerate(text):
        gx = x0 + i * 7 * sx
        for r, row in enumerate(GLYPHS[ch]):
            for c, bit in enumerate(row):
                if bit != "1":
                    continue
                for y in range(y0 + r * sy, y0 + (r + 1) * sy):
                    for x in range(gx + c * sx, gx + (c + 1) * sx):
                        # Hollow strokes keep the ink low.
                        ex = x - (gx + c * sx)
                        ey = y - (y0 + r * sy)
                        if ex in (0, sx - 1) or ey in (0, sy - 1) or (ex + ey) % 4 == 0:
                            black[y][x] = True
    return black


def write_bmp1(path, black):
    h = len(black)
    w = len(black[0])
    stride = ((w + 31) // 32) * 4
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if not black[y][x]:  # colour 1 = white
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    off = 14 + 40 + 8
    header = struct.pack("<2sIHHI", b"BM", off + len(pixels), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


def write_pcx8(path, w, h, value):
    bpl = w + (w % 2)
    raw = bytearray()
    for y in range(h):
        line = bytearray(bpl)
        for x in range(w):
            line[x] = value(x, y)
        raw += line
    out = bytearray()
    i = 0
    while i < len(raw):
        n = 1
        while i + n < len(raw) and raw[i + n] == raw[i] and n < 63:
            n += 1
        if n > 1 or raw[i] >= 0xC0:
            out += bytes([0xC0 | n, raw[i]])
        else:
            out.append(raw[i])
        i += n
    header = bytearray(128)
    struct.pack_into("<BBBBHHHHHH", header, 0, 0x0A, 5, 1, 8, 0, 0, w - 1, h - 1, 72, 72)
    header[65] = 1
    struct.pack_into("<HH", header, 66, bpl, 1)
    palette = bytearray([0x0C])
    for i in range(256):
        palette += bytes([i, i, i])
    with open(path, "wb") as f:
        f.write(bytes(header) + bytes(out) + bytes(palette))


def wide_value(x, y):
    # Light background, dark bands and a dark diagonal stripe.
    if 20 <= y < 30 or 90 <= y < 100:
        return 40
    if 0 <= (x - y) % 80 < 10:
        return 60
    return 220


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--only")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    if a.only in (None, "shoplogo.bmp"):
        write_bmp1(os.path.join(a.out, "shoplogo.bmp"), shoplogo_pixels())
    if a.only in (None, "wide.pcx"):
        write_pcx8(os.path.join(a.out, "wide.pcx"), 400, 120, wide_value)
    if a.only not in (None, "shoplogo.bmp", "wide.pcx"):
        print("gen_samples: unknown file %s" % a.only, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
