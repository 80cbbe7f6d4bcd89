#!/usr/bin/env python3
"""The icons are what the icon script draws, and the scalable one is the same picture.

    check_icons.py

Runs tools/make-icon.py --check (every written size and the SVG match the drawing), then,
when librsvg and cairo can be loaded, renders the SVG at 256 pixels and compares it with
the 256-pixel PNG: the two must differ by no more than a trace at the antialiased edges.
"""

import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import tempfile
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
SVG = os.path.join(TOP, "packaging", "icons", "hicolor", "scalable", "apps", "viravedad.svg")
PNG = os.path.join(TOP, "resources", "viravedad-icon.png")


def read_rgba(path):
    """Pixels of an 8-bit RGBA PNG without interlacing, as premultiplied RGBA bytes."""
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), f"{path}: not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, out, previous = zlib.decompress(idat), width * 4, bytearray(), bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = previous[i], (previous[i - 4] if i >= 4 else 0)
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        out += line
        previous = line
    for i in range(0, len(out), 4):  # premultiply, as cairo stores it
        a = out[i + 3]
        out[i:i + 3] = bytes(round(c * a / 255) for c in out[i:i + 3])
    return width, height, bytes(out)


def render_svg(path, size):
    """The SVG drawn by librsvg into a cairo image, as premultiplied RGBA; None without them."""
    rsvg_name, cairo_name = ctypes.util.find_library("rsvg-2"), ctypes.util.find_library("cairo")
    if not rsvg_name or not cairo_name:
        return None
    rsvg, cairo = ctypes.CDLL(rsvg_name), ctypes.CDLL(cairo_name)
    for fn in (rsvg.rsvg_handle_new_from_file, cairo.cairo_image_surface_create,
               cairo.cairo_create, cairo.cairo_image_surface_get_data):
        fn.restype = ctypes.c_void_p
    handle = rsvg.rsvg_handle_new_from_file(path.encode(), None)
    surface = cairo.cairo_image_surface_create(0, size, size)  # CAIRO_FORMAT_ARGB32
    context = cairo.cairo_create(ctypes.c_void_p(surface))
    rsvg.rsvg_handle_render_cairo(ctypes.c_void_p(handle), ctypes.c_void_p(context))
    cairo.cairo_surface_flush(ctypes.c_void_p(surface))
    stride = cairo.cairo_image_surface_get_stride(ctypes.c_void_p(surface))
    bgra = ctypes.string_at(cairo.cairo_image_surface_get_data(ctypes.c_void_p(surface)),
                            stride * size)
    rgba = bytearray()
    for y in range(size):
        for x in range(size):
            b, g, r, a = bgra[y * stride + 4 * x:y * stride + 4 * x + 4]
            rgba += bytes((r, g, b, a))
    return bytes(rgba)


def main():
    drawn = subprocess.run([sys.executable, os.path.join(TOP, "tools", "make-icon.py"),
                            "--check"], capture_output=True, text=True)
    if drawn.returncode != 0:
        print(f"FAIL: {drawn.stdout}{drawn.stderr}")
        return 1
    width, height, png = read_rgba(PNG)
    svg = render_svg(SVG, width)
    if svg is None:
        print("Icons match the drawing; librsvg or cairo missing, the SVG not compared")
        return 0
    difference = sum(abs(a - b) for a, b in zip(png, svg)) / len(png)
    # Measured: about 0.05 per channel; a shape moved by a single unit gives several.
    if difference > 0.5:
        print(f"FAIL: the SVG and the PNG differ by {difference:.2f} per channel on average")
        return 1
    print(f"Icons match the drawing; the SVG differs from the PNG by {difference:.3f} per channel")
    return 0


if __name__ == "__main__":
    sys.exit(main())
