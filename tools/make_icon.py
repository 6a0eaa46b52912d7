#!/usr/bin/env python3
"""make_icon.py: draws the program's icon and writes it as a 32 x 32, 16-colour .ico file.

The picture: the four display points on a dark blue tile, the upper right one holding the red
circle that the eye follows, and the dotted path the gaze takes there. Drawn from geometry with
4 x 4 supersampling per pixel; Python's standard library only.
Use: tools/make_icon.py [output]   (default: platform/win32/mirabo.ico beside this folder)
"""
import math
import os
import struct
import sys

SIZE = 32
SAMPLES = 4  # per pixel and direction

# The standard 16-colour palette, as (red, green, blue).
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


def draw():
    """Rows of palette indices, top row first; each pixel takes its samples' most frequent colour."""
    rows = []
    for row in range(SIZE):
        line = []
        for column in range(SIZE):
            votes = {}
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = column + (sx + 0.5) / SAMPLES
                    y = row + (sy + 0.5) / SAMPLES
                    c = colour_at(x, y)
                    votes[c] = votes.get(c, 0) + 1
            line.append(max(votes, key=lambda c: (votes[c], c is not TRANSPARENT, c or 0)))
        rows.append(line)
    return rows


def ico_bytes(rows):
    """An .ico with one 4-bit image: colour bits and transparency mask, both stored bottom row first."""
    colour_bits = bytearray()
    mask_bits = bytearray()
    for line in reversed(rows):
        for column in range(0, SIZE, 2):
            high, low = (line[column] or 0), (line[column + 1] or 0)
            colour_bits.append(high << 4 | low)
        mask = 0
        for column in range(SIZE):
            mask = mask << 1 | (line[column] is TRANSPARENT)
        mask_bits += struct.pack(">I", mask)  # rows of 32 pixels are already 4-byte aligned
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         len(colour_bits) + len(mask_bits), 0, 0, 16, 0)
    image = header + palette + bytes(colour_bits) + bytes(mask_bits)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "platform", "win32", "mirabo.ico")
    output = sys.argv[1] if len(sys.argv) > 1 else default
    with open(output, "wb") as f:
        f.write(ico_bytes(draw()))


if __name__ == "__main__":
    main()
