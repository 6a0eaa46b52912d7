#!/usr/bin/env python3
"""make_desktop_icon.py: draws the desktop program's icon as a 128 x 128 PNG with an alpha channel.

The picture is the Windows icon's (tools/make_icon.py: the four display points on a dark blue tile,
the red circle that the eye follows and the dotted path of the gaze), drawn from the same geometry
at full colour with 8 x 8 samples per pixel, so its edges are smooth at desktop sizes.
Python's standard library only.
Use: tools/make_desktop_icon.py [output]   (default: platform/qt/mirabo.png beside this folder)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icon  # noqa: E402  the shared geometry

SIZE = 128
SAMPLES = 8  # per pixel and direction


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "platform", "qt", "mirabo.png")
    output = sys.argv[1] if len(sys.argv) > 1 else default
    with open(output, "wb") as f:
        f.write(make_icon.png_bytes(make_icon.draw(SIZE, SAMPLES)))


if __name__ == "__main__":
    main()
