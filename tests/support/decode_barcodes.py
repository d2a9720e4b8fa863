#!/usr/bin/env python3
"""Reads the EAN barcode of every price tag on a page image, as a shop scanner would, one tag at a
time: decode_barcodes.py PAGE.pgm ACROSS DOWN prints one line per tag, left to right and top to
bottom, with the digits read or "-" when none could be. The tags are found as the ACROSS x DOWN
equal cells of the box the page's ink takes (the tags' frames). The image is a binary PGM (P5), as
`pdftoppm -gray` writes it. Exit status 3 when the scanner library is missing."""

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
    across, down = int(sys.argv[2]), int(sys.argv[3])
    dark = image < 128
    rows = numpy.where(dark.any(axis=1))[0]
    cols = numpy.where(dark.any(axis=0))[0]
    top, bottom, left, right = rows[0], rows[-1] + 1, cols[0], cols[-1] + 1
    formats = zxingcpp.BarcodeFormat.EAN13 | zxingcpp.BarcodeFormat.EAN8
    inset = 8  # the frame lines stay out of the crop
    for r in range(down):
        for c in range(across):
            y0 = top + (bottom - top) * r // down + inset
            y1 = top + (bottom - top) * (r + 1) // down - inset
            x0 = left + (right - left) * c // across + inset
            x1 = left + (right - left) * (c + 1) // across - inset
            found = zxingcpp.read_barcode(numpy.ascontiguousarray(image[y0:y1, x0:x1]), formats=formats)
            print(found.text if found and found.valid else "-")


main()
