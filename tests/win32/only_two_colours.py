#!/usr/bin/env python3
"""only_two_colours.py: checks captures of the same window area, taken while an item moved about on a
background picture, for pixels that are neither the picture's nor the item's colour (the specks that
smoothed glyph edges leave). Where the captures disagree, every one that is not the item colour must
show the same picture pixel.
Use: only_two_colours.py <item colour RRGGBB> <capture.ppm> <capture.ppm> [...]
Exit 1 with the first odd pixels named, 0 when there are none; prints how many item pixels it saw."""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, position = [], 0
    while len(fields) < 4:  # P6, width, height, maximum; comments are not written by ImageMagick
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + 3 * width * height]


def main():
    item = bytes.fromhex(sys.argv[1])
    captures = [read_ppm(path) for path in sys.argv[2:]]
    width, height = captures[0][:2]
    if any(c[:2] != (width, height) for c in captures):
        print("captures of different sizes")
        return 1
    odd, item_pixels = [], 0
    for offset in range(0, 3 * width * height, 3):
        values = {c[2][offset:offset + 3] for c in captures}
        if item in values:
            item_pixels += 1
            values.discard(item)
        if len(values) > 1:
            odd.append((offset // 3 % width, offset // 3 // width, sorted(v.hex() for v in values)))
    print(f"{item_pixels} pixels in the item colour #{sys.argv[1]}, {len(odd)} in neither")
    for x, y, values in odd[:5]:
        print(f"  ({x}, {y}): {' '.join(values)}")
    # Without any item pixel the check would prove nothing.
    return 1 if odd or item_pixels == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
