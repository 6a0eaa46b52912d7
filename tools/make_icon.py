#!/usr/bin/env python3
"""make_icon.py: draws the program's icon and writes it as an .ico file of 16, 24, 32, 48 and 256 pixels.

The picture: the four display points on a dark blue tile, the upper right one holding the red
circle that the eye follows, and the dotted path the gaze takes there. Drawn from geometry on a
32-unit grid, in full colour with 8 x 8 samples per pixel (4 x 4 at 256), so edges are smooth at every
size; Python's standard library only.
Use: tools/make_icon.py [output]   (default: platform/win32/mirabo.ico beside this folder)
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32  # units of the drawing grid

# The colours, as (red, green, blue): the standard 16-colour palette the first icon was drawn in.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
NAVY, SILVER, GREY, RED, YELLOW, BLUE, WHITE = 4, 7, 8, 9, 11, 12, 15
TRANSPARENT = None

POINTS = [(8.5, 8.5), (23.5, 8.5), (23.5, 23.5), (8.5, 23.5)]  # upper left, clockwise
TARGET = POINTS[1]


def inside_tile(x, y, inset=0.0):
    """The rounded square 1..31 with corners of radius 6, shrunk by inset."""
    low, high, radius = 1.0 + inset, 31.0 - inset, 6.0 - inset
    cx = min(max(x, low + radius), high - radius)
    cy = min(max(y, low + radius), high - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and low <= x <= high and low <= y <= high


def on_gaze_path(x, y):
    """Round dots along a quarter circle from the lower left point up to the target."""
    cx, cy = POINTS[0]  # the arc bows out towards the lower right point
    radius = TARGET[0] - cx
    for k in range(1, 7):
        angle = k * math.pi / 2 / 7  # 0 at the target, pi/2 at the lower left point
        if math.hypot(x - cx - radius * math.cos(angle), y - cy - radius * math.sin(angle)) <= 1.0:
            return True
    return False


def colour_at(x, y):
    """The palette index (or TRANSPARENT) of the sample point (x, y)."""
    if not inside_tile(x, y):
        return TRANSPARENT
    if not inside_tile(x, y, inset=1.0):
        return BLUE
    tx, ty = TARGET
    if math.hypot(x - tx - 1.5, y - ty + 1.5) <= 1.6:
        return WHITE  # the light on the circle
    if math.hypot(x - tx, y - ty) <= 5.6:
        return RED
    for px, py in POINTS:
        if (px, py) != TARGET and math.hypot(x - px, y - py) <= 1.8:
            return SILVER
    if on_gaze_path(x, y):
        return YELLOW
    return NAVY


SIZES = [16, 24, 32, 48, 256]  # the sizes Windows asks for: menus, lists, desktop, large views


def pixel(column, row, size, samples):
    """The (red, green, blue, alpha) of one pixel of a size x size picture: the mean of its samples,
    transparent ones counted as such."""
    scale = SIZE / size  # icon units per pixel
    red = green = blue = opaque = 0
    for sy in range(samples):
        for sx in range(samples):
            index = colour_at((column + (sx + 0.5) / samples) * scale, (row + (sy + 0.5) / samples) * scale)
            if index is TRANSPARENT:
                continue
            r, g, b = PALETTE[index]
            red, green, blue, opaque = red + r, green + g, blue + b, opaque + 1
    if opaque == 0:
        return (0, 0, 0, 0)
    return (round(red / opaque), round(green / opaque), round(blue / opaque), round(255 * opaque / samples ** 2))


def draw(size, samples):
    """Rows of (red, green, blue, alpha), top row first."""
    return [[pixel(column, row, size, samples) for column in range(size)] for row in range(size)]


def png_bytes(rows):
    """An 8-bit RGBA PNG: each row starts with filter type 0 (none)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(v for p in line for v in p) for line in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib_bytes(rows):
    """A 32-bit image with alpha as icons hold it: colour rows and a transparency mask (for systems
    that ignore alpha), both bottom row first, mask rows padded to 4 bytes."""
    size = len(rows)
    colour = b"".join(bytes(v for r, g, b, a in line for v in (b, g, r, a)) for line in reversed(rows))
    mask = bytearray()
    for line in reversed(rows):
        bits = 0
        for r, g, b, a in line:
            bits = bits << 1 | (a == 0)
        padded = (size + 31) // 32 * 32
        mask += (bits << (padded - size)).to_bytes(padded // 8, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def ico_bytes():
    """An .ico with every size in full colour; the largest stored as PNG, as Windows expects."""
    images = [png_bytes(draw(size, 4)) if size >= 256 else dib_bytes(draw(size, 8)) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "platform", "win32", "mirabo.ico")
    output = sys.argv[1] if len(sys.argv) > 1 else default
    with open(output, "wb") as f:
        f.write(ico_bytes())


if __name__ == "__main__":
    main()
