#!/usr/bin/env python3
"""Draws the application icon, resources/viravedad-icon.png: an open book in the
reader's sage greens on a dark rounded square, 256 x 256, with antialiased edges.

Uses only the standard library (zlib for the PNG stream), so anyone can redraw it:
    python3 tools/make-icon.py [OUTPUT.png]
The drawing is deterministic: the same script always writes the same bytes."""

import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256
SAMPLES = 4  # per axis, per pixel: 16 samples smooth the edges

BACKGROUND = (0x18, 0x19, 0x1B)
PAGE = (0x90, 0xB6, 0xA3)
COVER = (0x78, 0x97, 0x88)
LINE = (0x78, 0x97, 0x88)

CX = 128.0  # the spine
SPINE_GAP = 3.5
PAGE_WIDTH = 84.0


def rounded_square(x, y, margin=6.0, radius=50.0):
    lo, hi = margin, SIZE - margin
    if x < lo or x > hi or y < lo or y > hi:
        return False
    dx = max(lo + radius - x, 0.0, x - (hi - radius))
    dy = max(lo + radius - y, 0.0, y - (hi - radius))
    return dx * dx + dy * dy <= radius * radius


def lift(t):
    """How far a page edge rises from the spine (t = 0) to the outer edge (t = 1)."""
    return math.sin(t * math.pi / 2) ** 0.8


def page_top(t):
    return 98.0 - 22.0 * lift(t)


def page_bottom(t):
    return 190.0 - 14.0 * lift(t)


def page_t(x):
    """Position across a page, 0 at the spine and 1 at the outer edge, or None."""
    d = abs(x - CX) - SPINE_GAP
    if d < 0 or d > PAGE_WIDTH:
        return None
    return d / PAGE_WIDTH


def on_cover(x, y):
    d = abs(x - CX)
    if d > PAGE_WIDTH + SPINE_GAP + 5.0:
        return False
    t = min(d / (PAGE_WIDTH + SPINE_GAP), 1.0)
    return page_top(t) + 12.0 <= y <= page_bottom(t) + 9.0


def on_line(x, y, t):
    """Lines of text on a page: five rows that follow the page's curve, the last short."""
    for row in range(5):
        start, end = 0.16, (0.62 if row == 4 else 0.86)
        if not start <= t <= end:
            continue
        centre = page_top(t) + 20.0 + row * 16.0
        if abs(y - centre) <= 1.6:
            return True
    return False


def colour_at(x, y):
    """Colour of one sample, or None where the icon is transparent."""
    if not rounded_square(x, y):
        return None
    t = page_t(x)
    if t is not None and page_top(t) <= y <= page_bottom(t):
        return LINE if on_line(x, y, t) else PAGE
    if on_cover(x, y):
        return COVER
    return BACKGROUND


def render():
    rows = []
    step = 1.0 / SAMPLES
    for py in range(SIZE):
        row = bytearray([0])  # PNG filter type: none
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                # Colour averaged over the covered samples; coverage becomes alpha.
                row += bytes((round(r / a), round(g / a), round(b / a),
                              round(255 * a / SAMPLES ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "resources" / "viravedad-icon.png"
    out.write_bytes(png(render()))
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
