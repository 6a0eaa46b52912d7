#!/usr/bin/env python3
"""make_desktop_icon.py: draws the desktop program's icons: PNGs with an alpha channel at the sizes
desktops ask for, and the same picture as SVG for any other size.

The picture is the Windows icon's (tools/make_icon.py: the four display points on a dark blue tile,
the red circle that the eye follows and the dotted path of the gaze), drawn from the same geometry
at full colour with 8 x 8 samples per pixel, so its edges are smooth at desktop sizes.
Python's standard library only.
Use: tools/make_desktop_icon.py [folder]   (default: platform/qt beside this folder)
Writes mirabo.bmp (128 x 128, the window's own icon) and icons/hicolor/<size>/apps/mirabo.png and
icons/hicolor/scalable/apps/mirabo.svg in the folder. The window's icon is a 32-bit BMP with alpha:
the program reads pictures in BMP anyway, and decoding one PNG would keep the PNG library's code in
memory for the program's life.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icon  # noqa: E402  the shared geometry

WINDOW_SIZE = 128
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
SAMPLES = 8  # per pixel and direction


def hex_colour(index):
    return "#%02x%02x%02x" % make_icon.PALETTE[index]


def svg_text():
    """The geometry of make_icon.colour_at as shapes, drawn in the reverse of its order of precedence.
    Every shape says it has no outline: some renderers draw one otherwise."""
    m = make_icon
    tx, ty = m.TARGET
    shapes = [
        '<rect x="1" y="1" width="30" height="30" rx="6" fill="%s" stroke="none"/>' % hex_colour(m.BLUE),
        '<rect x="2" y="2" width="28" height="28" rx="5" fill="%s" stroke="none"/>' % hex_colour(m.NAVY),
    ]
    cx, cy = m.POINTS[0]
    radius = tx - cx
    for k in range(1, 7):
        angle = k * math.pi / 2 / 7
        shapes.append('<circle cx="%.3f" cy="%.3f" r="1" fill="%s" stroke="none"/>' % (
            cx + radius * math.cos(angle), cy + radius * math.sin(angle), hex_colour(m.YELLOW)))
    for px, py in m.POINTS:
        if (px, py) != m.TARGET:
            shapes.append('<circle cx="%g" cy="%g" r="1.8" fill="%s" stroke="none"/>' % (px, py, hex_colour(m.SILVER)))
    shapes.append('<circle cx="%g" cy="%g" r="5.6" fill="%s" stroke="none"/>' % (tx, ty, hex_colour(m.RED)))
    shapes.append('<circle cx="%g" cy="%g" r="1.6" fill="%s" stroke="none"/>' % (tx + 1.5, ty - 1.5, hex_colour(m.WHITE)))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n  %s\n</svg>\n'
            % (m.SIZE, m.SIZE, m.SIZE, m.SIZE, "\n  ".join(shapes)))


def bmp_bytes(rows):
    """A 32-bit BMP with alpha (a version 4 header with bit masks), top row first."""
    width, height = len(rows[0]), len(rows)
    pixels = b"".join(bytes(v for r, g, b, a in line for v in (b, g, r, a)) for line in rows)
    info = struct.pack("<IiiHHIIiiII", 108, width, -height, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
    info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) + b"BGRs" + bytes(48)
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "platform", "qt")
    hicolor = os.path.join(folder, "icons", "hicolor")
    for size in SIZES:
        rows = make_icon.draw(size, SAMPLES)
        write(os.path.join(hicolor, "%dx%d" % (size, size), "apps", "mirabo.png"), make_icon.png_bytes(rows))
        if size == WINDOW_SIZE:
            write(os.path.join(folder, "mirabo.bmp"), bmp_bytes(rows))
    write(os.path.join(hicolor, "scalable", "apps", "mirabo.svg"), svg_text().encode())


if __name__ == "__main__":
    main()
