#!/usr/bin/env python3
"""Writes the seed pictures of fuzz_picture: small valid BMP (1, 4, 8, 24 bit)
and PCX (1 bit, 4 bit in four planes, 8 bit with a palette, 24 bit in three
planes) files. Run from this folder; the output is kept in corpus_picture/."""
import os
import struct

W, H = 13, 6  # odd width: rows need padding in both formats


def dot(x, y):
    return (x * 3 + y * 5) % 7 < 3


def bmp(bits):
    colours = {1: 2, 4: 16, 8: 256}.get(bits, 0)
    # entry 0 black, entry 1 white, the rest mixed colours
    palette = b"".join(struct.pack("<BBBB", *((0, 0, 0) if i == 0 else (255, 255, 255) if i == 1 else
                                              ((i * 37) & 255, (i * 91) & 255, (i * 53) & 255)), 0)
                       for i in range(colours))
    row_bytes = (W * bits + 31) // 32 * 4
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up
        if bits == 24:
            row = b"".join(bytes((0, 0, 0)) if dot(x, y) else bytes((255, 255, 255)) for x in range(W))
        else:
            acc, n, row = 0, 0, bytearray()
            for x in range(W):
                v = 0 if dot(x, y) else 1
                if bits > 1 and not dot(x, y):
                    v = 1 + (x + y) % (colours - 1) if (x + y) % 3 else 1
                acc = (acc << bits) | v
                n += bits
                if n == 8:
                    row.append(acc)
                    acc, n = 0, 0
            if n:
                row.append(acc << (8 - n))
            row = bytes(row)
        rows.append(row + b"\0" * (row_bytes - len(row)))
    pixels = b"".join(rows)
    offset = 14 + 40 + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, bits, 0, len(pixels), 2835, 2835, colours, 0)
    return head + info + palette + pixels


def rle(line):
    out, i = bytearray(), 0
    while i < len(line):
        j = i
        while j < len(line) and j - i < 63 and line[j] == line[i]:
            j += 1
        run = j - i
        if run > 1 or line[i] >= 0xC0:
            out += bytes((0xC0 | run, line[i]))
        else:
            out.append(line[i])
        i = j
    return bytes(out)


def pcx(bpp, planes):
    bpl = ((W * bpp + 7) // 8 + 1) // 2 * 2  # even, as the format asks
    palette16 = bytes((0, 0, 0, 255, 255, 255)) + bytes(range(42))
    head = struct.pack("<BBBBHHHHHH48sBBHHHH54s", 10, 5, 1, bpp, 0, 0, W - 1, H - 1, 72, 72,
                       palette16, 0, planes, bpl, 1, 0, 0, b"\0" * 54)
    body = bytearray()
    for y in range(H):
        line = bytearray()
        for p in range(planes):
            if bpp == 1:
                acc, n, plane = 0, 0, bytearray()
                for x in range(W):
                    # plane 0 carries the picture; the others a second pattern
                    v = (0 if dot(x, y) else 1) if p == 0 else (x + p) % 2
                    acc = (acc << 1) | v
                    n += 1
                    if n == 8:
                        plane.append(acc)
                        acc, n = 0, 0
                if n:
                    plane.append(acc << (8 - n))
            elif planes == 1:
                plane = bytearray(0 if dot(x, y) else 1 + (x * y) % 200 for x in range(W))
            else:
                plane = bytearray(0 if dot(x, y) else (200 + p * 20 + x) & 255 for x in range(W))
            line += plane + b"\0" * (bpl - len(plane))
        body += rle(bytes(line))
    out = head + bytes(body)
    if bpp == 8 and planes == 1:
        out += b"\x0c" + bytes((0, 0, 0, 255, 255, 255)) + bytes((i * 7) & 255 for i in range(3 * 254))
    return out


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_picture")
    os.makedirs(folder, exist_ok=True)
    files = {f"bmp{b}.bmp": bmp(b) for b in (1, 4, 8, 24)}
    files.update({"pcx1.pcx": pcx(1, 1), "pcx4.pcx": pcx(1, 4), "pcx8.pcx": pcx(8, 1), "pcx24.pcx": pcx(8, 3)})
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
