#!/usr/bin/env python3
"""Writes Quorvelle.ico: one 32 x 32, 16-colour image of a computer mouse on a
grey bevelled tile, and QuorvelleLocked.ico: the same with a padlock in the
lower right corner, which the tray shows while a lock is in force. Run from
anywhere; writes beside this script."""
import os
import struct

SIZE = 32
# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, NAVY, SILVER, GREY, YELLOW, WHITE = 0, 1, 4, 7, 8, 11, 15


def draw():
    px = [[SILVER] * SIZE for _ in range(SIZE)]
    # The tile: light edges top and left, dark ones bottom and right.
    for i in range(SIZE):
        for d in (0, 1):
            px[d][i] = WHITE
            px[i][d] = WHITE
        px[SIZE - 2][i] = GREY
        px[i][SIZE - 2] = GREY
        px[SIZE - 1][i] = BLACK
        px[i][SIZE - 1] = BLACK
    px[SIZE - 2][1] = WHITE
    px[1][SIZE - 2] = WHITE

    # The mouse body: an upright ellipse, white with a black outline.
    cx, cy, rx, ry = 15.5, 18.5, 7.0, 9.5

    def inside(x, y, shrink=0.0):
        return ((x + 0.5 - cx) / (rx - shrink)) ** 2 + ((y + 0.5 - cy) / (ry - shrink)) ** 2 <= 1.0

    for y in range(SIZE):
        for x in range(SIZE):
            if inside(x, y):
                px[y][x] = WHITE if inside(x, y, 1.0) else BLACK
    # The two buttons: a line across and one down the middle.
    top = min(y for y in range(SIZE) if inside(15, y))
    for x in range(SIZE):
        if inside(x, 16, 1.0):
            px[16][x] = BLACK
    for y in range(top, 16):
        px[y][15] = BLACK
    # The left button pressed in, a little darker.
    for y in range(top, 16):
        for x in range(SIZE):
            if x < 15 and inside(x, y, 1.0):
                px[y][x] = SILVER
    # The wheel.
    for y in range(11, 15):
        px[y][15] = GREY
        px[y][16] = GREY
    # The cable, leaving the top and curling off to the right.
    for x, y in [(15, 8), (15, 7), (15, 6), (16, 5), (17, 4), (18, 4), (19, 4), (20, 5), (21, 5), (22, 4), (23, 3), (24, 3)]:
        px[y][x] = NAVY
    return px


def add_padlock(px):
    """A yellow padlock with a black outline over the tile's lower right."""
    left, top, right, bottom = 18, 20, 29, 29  # the body, edges inclusive
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            edge = y in (top, bottom) or x in (left, right)
            px[y][x] = BLACK if edge else YELLOW
    # The shackle: a black arch with a dark inner line, above the body.
    for y in range(14, top):
        for x in (20, 21, 26, 27):
            px[y][x] = BLACK
    for x in range(21, 27):
        px[13][x] = BLACK
        px[14][x] = BLACK if x in (21, 26) else px[14][x]
    # The keyhole.
    for y in (23, 24, 25):
        px[y][23] = MAROON
        px[y][24] = MAROON
    return px


def ico(px):
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        row = bytearray()
        for x in range(0, SIZE, 2):
            row.append((px[y][x] << 4) | px[y][x + 1])
        rows.append(bytes(row))
    xor = b"".join(rows)
    mask = bytes(SIZE * SIZE // 8)  # every pixel opaque
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, px in (("Quorvelle.ico", draw()), ("QuorvelleLocked.ico", add_padlock(draw()))):
        with open(os.path.join(here, name), "wb") as f:
            f.write(ico(px))
        print(name)
        for row in px:
            print("".join("0123456789abcdef"[c] for c in row))


if __name__ == "__main__":
    main()
