#!/usr/bin/env python3
"""Draws the application icon: an open book in the reader's sage greens on a dark rounded
square, with antialiased edges. One drawing, written as
  - resources/viravedad-icon.png, 256 x 256, the icon the program shows;
  - packaging/icons/hicolor/<N>x<N>/apps/viravedad.png for the icon theme's sizes, each
    rendered at its own size rather than scaled down from the large one;
  - packaging/icons/hicolor/scalable/apps/viravedad.svg, the same shapes as vector paths.

Uses only the standard library (zlib for the PNG stream), so anyone can redraw it:
    python3 tools/make-icon.py            write every file
    python3 tools/make-icon.py --check    fail when a written file differs from the drawing
The drawing is deterministic: the same script always writes the same bytes."""

import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256  # the drawing's own units; every size is rendered from them
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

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


def samples_for(size):
    """Samples per axis and pixel: 4 at 256 pixels, more for small sizes, so that the thin
    lines of text still darken the page a little instead of flickering in and out."""
    return max(4, math.ceil(2 * SIZE / size))


def render(size):
    rows = []
    samples = samples_for(size)
    scale = SIZE / size
    step = 1.0 / samples
    for py in range(size):
        row = bytearray([0])  # PNG filter type: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) * step) * scale,
                                  (py + (sy + 0.5) * step) * scale)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                # Colour averaged over the covered samples; coverage becomes alpha.
                row += bytes((round(r / a), round(g / a), round(b / a),
                              round(255 * a / samples ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def hex_colour(colour):
    return "#%02x%02x%02x" % colour


def curve(fn, t_from, t_to, side, steps=48):
    """Points of an edge y = fn(t) across a page, t from t_from to t_to, on one side of the
    spine (side -1 left, 1 right)."""
    points = []
    for i in range(steps + 1):
        t = t_from + (t_to - t_from) * i / steps
        points.append((CX + side * (SPINE_GAP + t * PAGE_WIDTH), fn(t)))
    return points


def path(points):
    return "M" + " L".join(f"{x:.2f} {y:.2f}" for x, y in points) + " Z"


def svg():
    """The same shapes as colour_at, in the same order: square, cover, pages, lines."""
    shapes = []
    radius, margin = 50.0, 6.0
    shapes.append(f'<rect x="{margin:g}" y="{margin:g}" width="{SIZE - 2 * margin:g}" '
                  f'height="{SIZE - 2 * margin:g}" rx="{radius:g}" '
                  f'fill="{hex_colour(BACKGROUND)}"/>')
    # The cover: the pages' outline moved down and widened by a few units.
    reach = PAGE_WIDTH + SPINE_GAP + 5.0
    steps = 96
    top, bottom = [], []
    for i in range(steps + 1):
        x = CX - reach + 2 * reach * i / steps
        t = min(abs(x - CX) / (PAGE_WIDTH + SPINE_GAP), 1.0)
        top.append((x, page_top(t) + 12.0))
        bottom.append((x, page_bottom(t) + 9.0))
    shapes.append(f'<path fill="{hex_colour(COVER)}" d="{path(top + bottom[::-1])}"/>')
    for side in (-1, 1):
        outline = curve(page_top, 0.0, 1.0, side) + curve(page_bottom, 1.0, 0.0, side)
        shapes.append(f'<path fill="{hex_colour(PAGE)}" d="{path(outline)}"/>')
    for side in (-1, 1):
        for row in range(5):
            start, end = 0.16, (0.62 if row == 4 else 0.86)

            def centre(t, row=row):
                return page_top(t) + 20.0 + row * 16.0

            outline = (curve(lambda t: centre(t) - 1.6, start, end, side, 24) +
                       curve(lambda t: centre(t) + 1.6, end, start, side, 24))
            shapes.append(f'<path fill="{hex_colour(LINE)}" d="{path(outline)}"/>')
    body = "\n  ".join(shapes)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}">\n  {body}\n</svg>\n').encode()


def outputs(top):
    """Every file the drawing makes, by path, with a function that makes its bytes."""
    theme = top / "packaging" / "icons" / "hicolor"
    files = {top / "resources" / "viravedad-icon.png": lambda: png(render(SIZE), SIZE)}
    for size in THEME_SIZES:
        if size != SIZE:
            files[theme / f"{size}x{size}" / "apps" / "viravedad.png"] = \
                lambda size=size: png(render(size), size)
    files[theme / "scalable" / "apps" / "viravedad.svg"] = svg
    return files


def main():
    top = Path(__file__).resolve().parent.parent
    check = "--check" in sys.argv[1:]
    stale = []
    for out, make in outputs(top).items():
        data = make()
        if check:
            if not out.is_file() or out.read_bytes() != data:
                stale.append(str(out))
            continue
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_bytes(data)
        print(f"wrote {out}")
    if stale:
        print("differs from the drawing (python3 tools/make-icon.py redraws it):\n  " +
              "\n  ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
