#!/usr/bin/env python3
"""make_pictures.py: makes the background pictures and the tap sound that ship in data/.

Run from anywhere: python3 tools/make_pictures.py [output folder, default data/ beside tools/].
Standard library only; the BMP and WAV bytes are written here, so the output is the same on every
machine. The pictures are calm and of low contrast, so that items of every colour (black and white
included) stay easy to follow over them.
LIMITATIONS: 24-bit bottom-up BMP and 16-bit mono PCM WAV only.
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 1024, 768

# 4x4 ordered dither, so that the gentle gradients show no bands in 8 bits a channel.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def to_byte(value, x, y):
    v = value + (BAYER[y & 3][x & 3] + 0.5) / 16.0 - 0.5
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


def write_bmp(path, width, height, pixel):
    """pixel(x, y) gives (red, green, blue) as floats 0..255, y = 0 at the top."""
    row_bytes = (width * 3 + 3) & ~3
    image = bytearray(row_bytes * height)
    for y in range(height):
        row = (height - 1 - y) * row_bytes  # bottom-up rows
        for x in range(width):
            r, g, b = pixel(x, y)
            i = row + 3 * x
            image[i] = to_byte(b, x, y)
            image[i + 1] = to_byte(g, x, y)
            image[i + 2] = to_byte(r, x, y)
    header_size = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', header_size + len(image), 0, 0, header_size)
    info_header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(file_header + info_header + image)


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def smooth(t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return t * t * (3 - 2 * t)


def uniform(colour):
    return lambda x, y: colour


def start_picture(x, y):
    """A soft sea-green glow from the centre, fading to a quiet blue-grey at the edges."""
    dx, dy = (x - WIDTH / 2) / (WIDTH / 2), (y - HEIGHT / 2) / (HEIGHT / 2)
    d = math.sqrt(dx * dx + dy * dy) / math.sqrt(2)
    return mix((168, 204, 192), (104, 128, 146), smooth(d))


HORIZON = HEIGHT * 0.42


def depth_picture(x, y):
    """A pale sky over a plain that recedes to a hazy horizon, with faint rows and lanes in perspective."""
    if y < HORIZON:
        t = y / HORIZON
        return mix((142, 170, 204), (214, 222, 226), smooth(t))
    t = (y - HORIZON) / (HEIGHT - HORIZON)  # 0 at the horizon, 1 at the bottom
    ground = mix((212, 218, 220), (132, 156, 128), smooth(t))  # starts in the haze of the sky
    depth = 1.0 / (t + 0.02)  # distance of this row from the viewer
    row_line = abs(math.sin(depth * 1.3))
    lane = (x - WIDTH / 2) / (t + 0.02) / 400.0
    lane_line = abs(math.sin(lane * math.pi))
    # Lines fade into the haze towards the horizon and never get darker than a light shade.
    strength = 0.10 * smooth(t * 4)
    shade = 1.0 - strength * (max(0.0, 1 - row_line * 12) + max(0.0, 1 - lane_line * 18))
    return tuple(c * shade for c in ground)


TILE = 64
GROUT = 3


def tile_shade(column, row):
    """A small fixed variation of each tile, from a tiny generator seeded by the tile's place."""
    state = (column * 73856093 ^ row * 19349663) & 0xFFFFFFFF
    state = (state * 1103515245 + 12345) & 0xFFFFFFFF
    return ((state >> 16) & 0xFF) / 255.0 - 0.5


def tile_picture(x, y):
    """Warm light tiles with thin, slightly darker joints and a faint shade on each tile."""
    column, row = x // TILE, y // TILE
    u, v = x % TILE, y % TILE
    if u < GROUT or v < GROUT:
        return (188, 180, 166)
    base = 212 + 8 * tile_shade(column, row)
    # A soft bevel: a touch lighter towards the upper left of each tile.
    bevel = 3.0 * (1 - (u + v) / (2.0 * TILE))
    return (base + bevel + 6, base + bevel + 2, base + bevel - 10)


DOT_RADIUS = 11


def wide_view_picture(x, y):
    """Soft rings that widen from a black dot at the centre, on which the gaze rests."""
    dx, dy = x - WIDTH / 2 + 0.5, y - HEIGHT / 2 + 0.5
    d = math.sqrt(dx * dx + dy * dy)
    if d <= DOT_RADIUS - 0.5:
        return (20, 20, 24)
    base = mix((214, 222, 230), (150, 166, 190), smooth(d / (WIDTH * 0.62)))
    rings = 1.0 - 0.035 * (0.5 + 0.5 * math.cos(d / 34.0 * 2 * math.pi))
    colour = tuple(c * rings for c in base)
    if d < DOT_RADIUS + 0.5:  # a smooth edge to the dot
        colour = mix((20, 20, 24), colour, d - (DOT_RADIUS - 0.5))
    return colour


PICTURES = [
    ('start.bmp', start_picture),
    ('奥行き.bmp', depth_picture),
    ('黒.bmp', uniform((0, 0, 0))),
    ('白.bmp', uniform((255, 255, 255))),
    ('タイル.bmp', tile_picture),
    ('視野を広げる.bmp', wide_view_picture),
]


def write_tap(path):
    """A short soft click: a 1.4 kHz tone that rises in 1 ms and dies away within 30 ms."""
    rate, seconds = 44100, 0.030
    count = int(rate * seconds)
    samples = bytearray()
    for i in range(count):
        t = i / rate
        envelope = min(1.0, t / 0.001) * math.exp(-t / 0.006)
        value = 0.35 * envelope * math.sin(2 * math.pi * 1400 * t)
        samples += struct.pack('<h', int(round(value * 32767)))
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate * 2, 2, 16)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(samples)) + samples
    with open(path, 'wb') as out:
        out.write(b'RIFF' + struct.pack('<I', len(body)) + body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'data')
    os.makedirs(folder, exist_ok=True)
    for name, pixel in PICTURES:
        write_bmp(os.path.join(folder, name), WIDTH, HEIGHT, pixel)
    write_tap(os.path.join(folder, 'tap.wav'))


if __name__ == '__main__':
    main()
