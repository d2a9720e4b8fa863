#!/usr/bin/env python3
"""Reads every EAN barcode on a page image, as a shop scanner would: prints one line per barcode,
"x y digits", x and y being the centre of the barcode in pixels of the image. The image is a binary
PGM (P5), as `pdftoppm -gray` writes it. Exit status 3 when the scanner library is missing."""

import sys

try:
    import numpy
    import zxingcpp
except ImportError as e:
    print(f"zxing-cpp for Python is missing: {e}", file=sys.stderr)
    sys.exit(3)


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P5" or int(fields[3]) > 255:
        raise SystemExit(f"{path}: not an 8-bit binary PGM")
    width, height = int(fields[1]), int(fields[2])
    pixels = numpy.frombuffer(data, dtype=numpy.uint8, count=width * height, offset=pos + 1)
    return pixels.reshape((height, width))


def main():
    image = read_pgm(sys.argv[1])
    formats = zxingcpp.BarcodeFormat.EAN13 | zxingcpp.BarcodeFormat.EAN8
    for r in zxingcpp.read_barcodes(image, formats=formats):
        p = r.position
        xs = [p.top_left.x, p.top_right.x, p.bottom_left.x, p.bottom_right.x]
        ys = [p.top_left.y, p.top_right.y, p.bottom_left.y, p.bottom_right.y]
        print(f"{sum(xs) // 4} {sum(ys) // 4} {r.text}")


main()
