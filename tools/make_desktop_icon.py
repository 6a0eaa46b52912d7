#!/usr/bin/env python3
"""make_desktop_icon.py: draws the desktop program's icon as a 128 x 128 PNG with an alpha channel.

The picture is the Windows icon's (tools/make_icon.py: the four display points on a dark blue tile,
the red circle that the eye follows and the dotted path of the gaze), drawn from the same geometry
at full colour with 8 x 8 samples per pixel, so its edges are smooth at desktop sizes.
Python's standard library only.
Use: tools/make_desktop_icon.py [output]   (default: platform/qt/mirabo.png beside this folder)
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icon  # noqa: E402  the shared geometry

SIZE = 128
SAMPLES = 8  # per pixel and direction
SCALE = make_icon.SIZE / SIZE  # icon units per pixel


def pixel(column, row):
    """The (red, green, blue, alpha) of one pixel: the mean of its samples, transparent ones counted as such."""
    red = green = blue = opaque = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (column + (sx + 0.5) / SAMPLES) * SCALE
            y = (row + (sy + 0.5) / SAMPLES) * SCALE
            index = make_icon.colour_at(x, y)
            if index is make_icon.TRANSPARENT:
                continue
            r, g, b = make_icon.PALETTE[index]
            red, green, blue, opaque = red + r, green + g, blue + b, opaque + 1
    if opaque == 0:
        return (0, 0, 0, 0)
    return (round(red / opaque), round(green / opaque), round(blue / opaque),
            round(255 * opaque / SAMPLES ** 2))


def png_bytes(rows):
    """An 8-bit RGBA PNG: each row starts with filter type 0 (none)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(v for p in line for v in p) for line in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "platform", "qt", "mirabo.png")
    output = sys.argv[1] if len(sys.argv) > 1 else default
    rows = [[pixel(column, row) for column in range(SIZE)] for row in range(SIZE)]
    with open(output, "wb") as f:
        f.write(png_bytes(rows))


if __name__ == "__main__":
    main()
