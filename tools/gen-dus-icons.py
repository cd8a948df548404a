#!/usr/bin/env python3
"""Draws the four icons of the product's UI support layer from simple shapes.

ColorButtonLetter.png (50 x 70): a black serif capital A on transparency, its lowest fifth empty
(the colour button paints the chosen colour there). ColorButtonArrow.png (75 x 75): a dark
triangle pointing down. proj_lock.png and proj_unlock.png (32 x 32): an orange padlock, closed and
open. For the group list's tests, which stand for the application that provides them: add.png,
del.png and applications.png (32 x 32), a plus, a minus and four tiles. Shapes are polygons,
rectangles and rings, anti-aliased by sampling each pixel 8 x 8 times. Output:
DovraneUISupportLayer/Sources/Images/ and DovraneUISupportLayer/Sources/tests/data/Images/. Run once when a drawing changes and commit the
output; the build never runs this script. Standard library only.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LAYER = os.path.join(os.path.dirname(HERE), "DovraneUISupportLayer", "Sources")
OUT = os.path.join(LAYER, "Images")
TEST_OUT = os.path.join(LAYER, "tests", "data", "Images")
SAMPLES = 8


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def rect(left, top, right, bottom):
    return lambda x, y: left <= x < right and top <= y < bottom


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x < right and top <= y < bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def ring(cx, cy, outer, inner, below=None):
    """An annulus; with below set, only the part above the line y = below."""
    def inside(x, y):
        if below is not None and y > below:
            return False
        d = (x - cx) ** 2 + (y - cy) ** 2
        return inner * inner <= d <= outer * outer
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def coverage(shape, width, height):
    cover = []
    step = 1.0 / SAMPLES
    for py in range(height):
        row = []
        for px in range(width):
            hits = 0
            for sy in range(SAMPLES):
                y = py + (sy + 0.5) * step
                for sx in range(SAMPLES):
                    if shape(px + (sx + 0.5) * step, y):
                        hits += 1
            row.append(hits / (SAMPLES * SAMPLES))
        cover.append(row)
    return cover


def paint(width, height, layers):
    """layers: (shape, (r, g, b)) painted in order over transparency."""
    pixels = [[(0, 0, 0, 0.0)] * width for _ in range(height)]
    for shape, colour in layers:
        cover = coverage(shape, width, height)
        for y in range(height):
            for x in range(width):
                a = cover[y][x]
                if a == 0:
                    continue
                r0, g0, b0, a0 = pixels[y][x]
                out = a + a0 * (1 - a)
                mix = [(c * a + c0 * a0 * (1 - a)) / out for c, c0 in zip(colour, (r0, g0, b0))]
                pixels[y][x] = (mix[0], mix[1], mix[2], out)
    return pixels


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((round(r), round(g), round(b), round(a * 255)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def letter():
    # A serif capital A standing on y = 52, so rows 56 to 69 (the lowest fifth) stay empty.
    base, apex = 52.0, 4.0
    thick = polygon([(7.5, base), (21.0, apex), (28.5, apex), (16.5, base)])
    thin = polygon([(27.0, apex), (29.5, apex), (43.5, base), (39.0, base)])
    bar = rect(12.5, 33.0, 36.0, 37.0)
    serifs = union(rect(3.0, base - 3.0, 21.0, base), rect(33.0, base - 3.0, 47.0, base),
                   rect(18.0, apex, 29.5, apex + 2.5))
    return paint(50, 70, [(union(thick, thin, bar, serifs), (0, 0, 0))])


def arrow():
    return paint(75, 75, [(polygon([(14.0, 24.0), (61.0, 24.0), (37.5, 55.0)]), (48, 48, 48))])


def padlock(closed):
    orange, dark, hole = (243, 146, 26), (178, 94, 8), (120, 62, 4)
    # The shackle: a ring's upper half with two legs down into the body; open, it rises and its
    # right leg stops short of the body.
    lift = 0.0 if closed else 5.0
    cx, cy = 16.0, 11.0 - lift
    arc = ring(cx, cy, 8.5, 5.0, below=cy)
    left_leg = rect(7.5, cy, 11.0, 16.0)
    right_leg = rect(21.0, cy, 24.5, 16.0 if closed else cy + 3.0)
    shackle = union(arc, left_leg, right_leg)
    body = rounded_rect(4.0, 14.0, 28.0, 30.0, 3.0)
    rim = minus(body, rounded_rect(5.0, 15.0, 27.0, 29.0, 2.5))
    keyhole = union(ring(16.0, 20.5, 2.3, 0.0), polygon([(15.0, 21.0), (17.0, 21.0), (17.8, 26.0), (14.2, 26.0)]))
    return paint(32, 32, [(shackle, dark), (body, orange), (rim, dark), (keyhole, hole)])


def plus():
    return paint(32, 32, [(union(rect(13.0, 6.0, 19.0, 26.0), rect(6.0, 13.0, 26.0, 19.0)), (40, 140, 60))])


def minus_sign():
    return paint(32, 32, [(rect(6.0, 13.0, 26.0, 19.0), (190, 40, 40))])


def tiles():
    squares = union(*(rounded_rect(x, y, x + 11.0, y + 11.0, 2.0) for x in (4.0, 17.0) for y in (4.0, 17.0)))
    return paint(32, 32, [(squares, (70, 90, 130))])


def main():
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(TEST_OUT, exist_ok=True)
    write_png(os.path.join(TEST_OUT, "add.png"), plus())
    write_png(os.path.join(TEST_OUT, "del.png"), minus_sign())
    write_png(os.path.join(TEST_OUT, "applications.png"), tiles())
    write_png(os.path.join(OUT, "ColorButtonLetter.png"), letter())
    write_png(os.path.join(OUT, "ColorButtonArrow.png"), arrow())
    write_png(os.path.join(OUT, "proj_lock.png"), padlock(True))
    write_png(os.path.join(OUT, "proj_unlock.png"), padlock(False))


if __name__ == "__main__":
    main()
