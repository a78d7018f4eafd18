#!/usr/bin/env python3
"""Writes the engine's 100x50 logo for xboard's engine list (data/xboard/torvik.png).

The name in a small square-pixel type over a strip of board squares, in the colours of a
wooden board. Standard library only; the same run always writes the same bytes.
usage: make_logo.py [OUTPUT]
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 100, 50
BACKGROUND = (38, 44, 56)
LETTERS = (236, 226, 204)
LIGHT_SQUARE = (240, 217, 181)
DARK_SQUARE = (181, 136, 99)

# 5x7 letters, one string per row.
FONT = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
}


def draw():
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    # The name, each font pixel 2x2, letters 2 pixels apart, centred.
    text, scale, gap = "TORVIK", 2, 2
    text_width = len(text) * 5 * scale + (len(text) - 1) * gap
    x0, y0 = (WIDTH - text_width) // 2, 9
    for n, letter in enumerate(text):
        for row, bits in enumerate(FONT[letter]):
            for col, bit in enumerate(bits):
                if bit != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        x = x0 + n * (5 * scale + gap) + col * scale + dx
                        pixels[y0 + row * scale + dy][x] = LETTERS
    # Two ranks of board squares under it, 8 pixels each, ending on a light square at each side.
    size, files = 8, 11
    bx0, by0 = (WIDTH - files * size) // 2, 29
    for rank in range(2):
        for f in range(files):
            colour = LIGHT_SQUARE if (f + rank) % 2 == 0 else DARK_SQUARE
            for dy in range(size):
                for dx in range(size):
                    pixels[by0 + rank * size + dy][bx0 + f * size + dx] = colour
    return pixels


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "xboard", "torvik.png")
    with open(out, "wb") as f:
        f.write(png(draw()))


if __name__ == "__main__":
    main()
