#!/usr/bin/env python3
"""Writes the solid-colour image strips of the control tests (fixtures/skin/image/*.png).

Each strip is a row (or grid) of frames, every frame one opaque colour, so that a test can tell
from one pixel which frame a control shows. Run it again after changing a colour here and in
BasicControlsTest.cpp."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "skin", "image")

RED, GREEN, BLUE, GREY = (255, 0, 0), (0, 255, 0), (0, 0, 255), (128, 128, 128)
YELLOW, CYAN, MAGENTA, ORANGE = (255, 255, 0), (0, 255, 255), (255, 0, 255), (255, 128, 0)
WHITE, DARK = (240, 240, 240), (0, 128, 0)
DIGITS = [(20 * i + 10, 255 - 20 * i, (97 * i) % 256) for i in range(10)]


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) + b"\xff" for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(os.path.join(HERE, path), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                  + chunk(b"IEND", b""))


def strip(path, colours, width, height):
    png(path, width * len(colours), height, lambda x, y: colours[x // width])


def main():
    os.makedirs(HERE, exist_ok=True)
    strip("button4.png", [RED, GREEN, BLUE, GREY], 20, 20)
    strip("check6.png", [RED, GREEN, BLUE, GREY, YELLOW, CYAN], 16, 16)
    strip("anim4.png", [RED, GREEN, BLUE, YELLOW], 10, 10)
    strip("digits10.png", DIGITS, 6, 8)
    strip("progress2.png", [WHITE, DARK], 10, 10)
    strip("picture.png", [MAGENTA], 10, 10)
    strip("arrow4.png", [ORANGE, ORANGE, ORANGE, ORANGE], 10, 10)
    # A vertical bar: 4 columns (track, thumb normal, under the pointer, dragged) x 3 rows.
    columns = [YELLOW, RED, GREEN, BLUE]
    png("scrollv.png", 40, 30, lambda x, y: columns[x // 10])
    # A splitter's bar, stretched over each bar, and its grip.
    strip("split.png", [CYAN], 4, 4)
    strip("grip.png", [ORANGE], 20, 6)
    # A 12 x 12 picture in nine parts of 4: red corners, blue edges, a green middle.
    png("nine.png", 12, 12, nine_part)


def nine_part(x, y):
    edges = (x // 4 == 1) + (y // 4 == 1)
    return [RED, BLUE, GREEN][edges]


if __name__ == "__main__":
    main()
