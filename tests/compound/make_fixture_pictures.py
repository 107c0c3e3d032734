#!/usr/bin/env python3
"""Writes the flat-coloured strips the compound control tests read back by pixels:

    python3 tests/compound/make_fixture_pictures.py

tab3.png: three 80 x 30 frames (normal red, hot green, selected blue) of a tab picture;
tabbtn.png: four 12 x 12 frames (normal grey, hot yellow, pressed magenta, spare cyan).
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "skin", "image")


def save_png(name, width, height, frames):
    """frames: colours (r, g, b) of equal frames side by side."""
    frame = width // len(frames)
    rows = b"".join(b"\0" + b"".join(bytes(frames[x // frame]) + b"\xff" for x in range(width))
                    for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def main():
    save_png("tab3.png", 240, 30, [(200, 0, 0), (0, 160, 0), (0, 0, 200)])
    save_png("tabbtn.png", 48, 12, [(128, 128, 128), (255, 255, 0), (255, 0, 255), (0, 255, 255)])


main()
