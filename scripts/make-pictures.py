#!/usr/bin/env python3
"""Draws the program's pictures and writes them into resources/.

    scripts/make-pictures.py [--preview DIR]

Writes:
  resources/pictures/band.bmp           65 x 65, 24-bit: the tool band's background
  resources/pictures/open_glyph.bmp     27 x 32, 24-bit: the Open button's glyph on white
  resources/pictures/options_glyph.bmp  28 x 33, 24-bit: the Options button's glyph, likewise
  resources/pictures/logo.jpg           146 x 60 baseline JPEG (JFIF 1.01, 72 dpi, YCbCr)
  resources/pictures/MAINICON.ico       one 32 x 32 image, 32 bits per pixel, opaque, mask all zero
  resources/icons/hicolor/<size>/apps/tersanova.png and scalable/apps/tersanova.svg

The pictures are committed, so the build never runs this script; run it by hand after changing a
drawing and commit what it writes. It needs Python 3 (standard library only) and `cjpeg` (`djpeg`
too for --preview) from Debian's libjpeg-turbo-progs, which the build does not need and so is not
in scripts/packages.txt: apt-get install libjpeg-turbo-progs before running it. With --preview it
also writes enlarged PNG copies of every picture, and the glyphs and logo laid over the band, into
DIR for looking at.

Everything is drawn from a few shapes (rounded boxes, polygons, round-capped strokes) as signed
distance fields: a pixel's coverage is how far its centre lies inside the shape's edge, which gives
anti-aliased edges at any size from the same drawing.
"""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PICTURES = os.path.join(ROOT, "resources", "pictures")
ICONS = os.path.join(ROOT, "resources", "icons", "hicolor")


# --- Colours ------------------------------------------------------------------------------------


def rgb(hex_colour):
    value = int(hex_colour.lstrip("#"), 16)
    return ((value >> 16) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


WHITE = (1.0, 1.0, 1.0)
PAPER = rgb("#fbfcfd")  # never pure white: white is the glyphs' transparent colour
TEAL = rgb("#0f8a94")
TEAL_DARK = rgb("#0a5f69")
TEAL_LIGHT = rgb("#3fb6be")
INK = rgb("#23313f")
AMBER = rgb("#f6a623")
AMBER_DARK = rgb("#b86e0a")
SLATE = rgb("#5f7387")
SLATE_DARK = rgb("#34475a")
BAND_TOP = rgb("#f7f9fb")
BAND_BOTTOM = rgb("#dce4ec")


class Vertical:
    """A vertical gradient between two colours over [y0, y1] in drawing units."""

    def __init__(self, top, bottom, y0, y1):
        self.top, self.bottom, self.y0, self.y1 = top, bottom, y0, y1

    def at(self, y):
        t = min(1.0, max(0.0, (y - self.y0) / (self.y1 - self.y0)))
        return mix(self.top, self.bottom, t)


def colour_at(paint, y):
    return paint.at(y) if isinstance(paint, Vertical) else paint


# --- Shapes: signed distance in drawing units, negative inside ------------------------------------


class Box:
    def __init__(self, x, y, w, h, r=0.0):
        self.x, self.y, self.w, self.h, self.r = x, y, w, h, r

    def bounds(self):
        return (self.x, self.y, self.x + self.w, self.y + self.h)

    def distance(self, px, py):
        hx, hy = self.w / 2 - self.r, self.h / 2 - self.r
        qx = abs(px - (self.x + self.w / 2)) - hx
        qy = abs(py - (self.y + self.h / 2)) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - self.r

    def svg(self, attrs):
        rounding = f' rx="{fmt(self.r)}"' if self.r else ""
        return (f'<rect x="{fmt(self.x)}" y="{fmt(self.y)}" width="{fmt(self.w)}" '
                f'height="{fmt(self.h)}"{rounding}{attrs}/>')


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def bounds(self):
        return (self.cx - self.r, self.cy - self.r, self.cx + self.r, self.cy + self.r)

    def distance(self, px, py):
        return math.hypot(px - self.cx, py - self.cy) - self.r

    def svg(self, attrs):
        return f'<circle cx="{fmt(self.cx)}" cy="{fmt(self.cy)}" r="{fmt(self.r)}"{attrs}/>'


class Polygon:
    def __init__(self, points):
        self.points = points

    def bounds(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return (min(xs), min(ys), max(xs), max(ys))

    def distance(self, px, py):
        pts = self.points
        best = float("inf")
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            (xi, yi), (xj, yj) = pts[i], pts[j]
            best = min(best, segment_distance(px, py, xj, yj, xi, yi))
            if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return -best if inside else best

    def svg(self, attrs):
        points = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in self.points)
        return f'<polygon points="{points}"{attrs}/>'


class Stroke:
    """A polyline drawn with round caps and joins."""

    def __init__(self, points, width):
        self.points, self.width = points, width

    def bounds(self):
        h = self.width / 2
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h)

    def distance(self, px, py):
        pts = self.points
        if len(pts) == 1:
            return math.hypot(px - pts[0][0], py - pts[0][1]) - self.width / 2
        best = min(segment_distance(px, py, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1))
        return best - self.width / 2

    def svg(self, attrs):
        points = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in self.points)
        attrs = attrs.replace(' fill="', ' stroke="')
        return (f'<polyline points="{points}" fill="none" stroke-width="{fmt(self.width)}" '
                f'stroke-linecap="round" stroke-linejoin="round"{attrs}/>')


class Union:
    """Several shapes painted as one, so their overlaps get no double edge."""

    def __init__(self, parts):
        self.parts = parts

    def bounds(self):
        b = [p.bounds() for p in self.parts]
        return (min(x[0] for x in b), min(x[1] for x in b),
                max(x[2] for x in b), max(x[3] for x in b))

    def distance(self, px, py):
        best = float("inf")
        for part in self.parts:
            x0, y0, x1, y1 = part.bounds()
            # A part whose box lies farther than the best distance found cannot be nearer.
            gap = max(x0 - px, px - x1, y0 - py, py - y1, 0.0)
            if gap < best:
                best = min(best, part.distance(px, py))
        return best


class Cut:
    """A shape with another taken out of it."""

    def __init__(self, shape, hole):
        self.shape, self.hole = shape, hole

    def bounds(self):
        return self.shape.bounds()

    def distance(self, px, py):
        return max(self.shape.distance(px, py), -self.hole.distance(px, py))


class Inset:
    """A shape shrunk by a margin (an outline's inner fill)."""

    def __init__(self, shape, margin):
        self.shape, self.margin = shape, margin

    def bounds(self):
        return self.shape.bounds()

    def distance(self, px, py):
        return self.shape.distance(px, py) + self.margin


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def fmt(value):
    return f"{value:.3f}".rstrip("0").rstrip(".")


# --- Canvas ---------------------------------------------------------------------------------------


class Canvas:
    """Straight (not premultiplied) RGBA floats; drawing units are scaled to pixels by `scale`."""

    def __init__(self, width, height, background=None, scale=1.0):
        self.width, self.height, self.scale = width, height, scale
        fill = list(background) + [1.0] if background else [0.0, 0.0, 0.0, 0.0]
        self.pixels = [list(fill) for _ in range(width * height)]

    def paint(self, shape, paint, opacity=1.0):
        s = self.scale
        x0, y0, x1, y1 = shape.bounds()
        left, top = max(0, int(math.floor(x0 * s)) - 1), max(0, int(math.floor(y0 * s)) - 1)
        right = min(self.width, int(math.ceil(x1 * s)) + 1)
        bottom = min(self.height, int(math.ceil(y1 * s)) + 1)
        for py in range(top, bottom):
            uy = (py + 0.5) / s
            colour = colour_at(paint, uy)
            row = py * self.width
            for px in range(left, right):
                coverage = 0.5 - shape.distance((px + 0.5) / s, uy) * s
                if coverage <= 0.0:
                    continue
                self.blend(row + px, colour, min(coverage, 1.0) * opacity)

    def blend(self, index, colour, alpha):
        dst = self.pixels[index]
        out_alpha = alpha + dst[3] * (1.0 - alpha)
        if out_alpha <= 0.0:
            return
        for c in range(3):
            dst[c] = (colour[c] * alpha + dst[c] * dst[3] * (1.0 - alpha)) / out_alpha
        dst[3] = out_alpha

    def outlined(self, shape, fill, line, width):
        self.paint(shape, line)
        self.paint(Inset(shape, width), fill)

    def rgb_bytes(self, x, y):
        p = self.pixels[y * self.width + x]
        return tuple(to_byte(p[c]) for c in range(3))

    def rgba_bytes(self, x, y):
        p = self.pixels[y * self.width + x]
        return tuple(to_byte(p[c]) for c in range(3)) + (to_byte(p[3]),)


def to_byte(value):
    return max(0, min(255, int(round(value * 255.0))))


# --- A small stroke lettering for the logo --------------------------------------------------------
# Letters are polylines in units of the capital height, y up from the baseline; each entry is
# (advance width, [polyline, ...]).

X_HEIGHT = 0.70


def arc(cx, cy, rx, ry, start, end, steps=None):
    steps = steps or max(8, int(abs(end - start) / 10))
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / steps)))
            for i in range(steps + 1)]


def letters():
    x = X_HEIGHT
    bowl = 0.31  # half width of a round letter
    half = x / 2
    return {
        "V": (0.72, [[(0.0, 1.0), (0.36, 0.0), (0.72, 1.0)]]),
        "T": (0.66, [[(0.0, 1.0), (0.66, 1.0)], [(0.33, 1.0), (0.33, 0.0)]]),
        "l": (0.0, [[(0.0, 1.04), (0.0, 0.0)]]),
        "o": (2 * bowl, [arc(bowl, half, bowl, half, 0, 360, 48)]),
        "e": (2 * bowl, [[(0.0, half), (2 * bowl, half)] + arc(bowl, half, bowl, half, 0, 315)]),
        "a": (2 * bowl, [arc(bowl, half, bowl, half, 0, 360, 48),
                         [(2 * bowl, x), (2 * bowl, 0.0)]]),
        "n": (0.56, [[(0.0, 0.0), (0.0, x)],
                     arc(0.28, x * 0.52, 0.28, x * 0.48, 180, 0) + [(0.56, 0.0)]]),
        "m": (0.92, [[(0.0, 0.0), (0.0, x)],
                     arc(0.23, x * 0.54, 0.23, x * 0.46, 180, 0) + [(0.46, 0.0)],
                     arc(0.69, x * 0.54, 0.23, x * 0.46, 180, 0) + [(0.92, 0.0)]]),
        "r": (0.36, [[(0.0, 0.0), (0.0, x)], arc(0.36, x * 0.42, 0.36, x * 0.58, 180, 80)]),
        "s": (0.50, [arc(0.25, x * 0.75, 0.25, x * 0.25, 25, 270)
                     + arc(0.25, x * 0.25, 0.25, x * 0.25, 90, -155)]),
        "v": (0.58, [[(0.0, x), (0.29, 0.0), (0.58, x)]]),
    }


def lettering(text, left, baseline, cap, weight, spacing):
    """The strokes of a word: cap height `cap` and stroke `weight` in drawing units."""
    glyphs = letters()
    strokes = []
    x = left
    for ch in text:
        advance, lines = glyphs[ch]
        for line in lines:
            strokes.append(Stroke([(x + u * cap, baseline - v * cap) for u, v in line], weight))
        x += advance * cap + spacing
    return Union(strokes)


# --- The drawings ---------------------------------------------------------------------------------


def draw_band():
    """A light vertical gradient, a highlight on top and a rule at the bottom: it tiles across."""
    canvas = Canvas(65, 65)
    canvas.paint(Box(0, 0, 65, 65), Vertical(BAND_TOP, BAND_BOTTOM, 0, 65))
    canvas.paint(Box(0, 0, 65, 1), WHITE, 0.8)
    canvas.paint(Box(0, 64, 65, 1), rgb("#b9c5d1"))
    return canvas


def draw_open_glyph():
    """A folder opened towards the viewer, with a page of markup standing in it."""
    canvas = Canvas(27, 32, WHITE)
    back = Polygon([(2, 27.5), (2, 7.5), (3, 6.5), (9.5, 6.5), (11.5, 8.5), (23, 8.5), (24, 9.5),
                    (24, 27.5)])
    canvas.outlined(back, Vertical(rgb("#e9a52c"), rgb("#c9800f"), 6, 28), AMBER_DARK, 1.0)
    sheet = Polygon([(6, 3.5), (16.5, 3.5), (20.5, 7.5), (20.5, 22), (6, 22)])
    canvas.outlined(sheet, PAPER, rgb("#8a9aab"), 1.0)
    canvas.paint(Polygon([(16.5, 3.5), (16.5, 7.5), (20.5, 7.5)]), rgb("#c9d3dd"))
    canvas.paint(Stroke([(10.6, 9.2), (8.8, 11), (10.6, 12.8)], 1.2), TEAL)
    canvas.paint(Stroke([(13.4, 9.2), (15.2, 11), (13.4, 12.8)], 1.2), TEAL)
    front = Polygon([(5.5, 14.5), (26, 14.5), (23.5, 27.5), (2, 27.5)])
    canvas.outlined(front, Vertical(rgb("#ffd66e"), rgb("#f2a81e"), 14, 28), AMBER_DARK, 1.0)
    canvas.paint(Stroke([(6.6, 16), (24.2, 16)], 0.9), rgb("#fff0c2"), 0.8)  # the flap's lit edge
    return canvas


def gear(cx, cy, outer, inner, teeth, hole):
    points = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step
        for da, r in ((-0.30, inner), (-0.17, outer), (0.17, outer), (0.30, inner)):
            t = a + da * step * 1.45
            points.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return Cut(Union([Polygon(points), Circle(cx, cy, inner)]), Circle(cx, cy, hole))


def draw_options_glyph():
    """A gear."""
    canvas = Canvas(28, 33, WHITE)
    cx, cy = 14, 16.5
    body = gear(cx, cy, 12.0, 9.0, 8, 3.6)
    canvas.outlined(body, Vertical(rgb("#8aa0b4"), SLATE, 4, 29), SLATE_DARK, 1.0)
    canvas.paint(Cut(Circle(cx, cy, 6.4), Circle(cx, cy, 5.2)), SLATE_DARK, 0.45)
    return canvas


def icon_shapes(rounded):
    """The program's icon on a 32-unit grid: a page of markup squeezed from both sides."""
    shapes = []
    radius = 5.5 if rounded else 0.0
    shapes.append((Box(0, 0, 32, 32, radius), Vertical(TEAL, TEAL_DARK, 0, 32)))
    page = Polygon([(9, 4), (18.5, 4), (23, 8.5), (23, 28), (9, 28)])
    shapes.append((page, PAPER))
    shapes.append((Polygon([(18.5, 4), (18.5, 8.5), (23, 8.5)]), rgb("#b7dfe2")))
    shapes.append((Stroke([(14.2, 11.5), (11.8, 14), (14.2, 16.5)], 1.7), TEAL))
    shapes.append((Stroke([(17.8, 11.5), (20.2, 14), (17.8, 16.5)], 1.7), TEAL))
    shapes.append((Stroke([(12, 20.5), (20, 20.5)], 1.5), SLATE))
    shapes.append((Stroke([(12, 24), (17, 24)], 1.5), SLATE))
    shapes.append((Polygon([(1.5, 11), (6.8, 16), (1.5, 21)]), AMBER))
    shapes.append((Polygon([(30.5, 11), (25.2, 16), (30.5, 21)]), AMBER))
    return shapes


def draw_icon(size, rounded):
    canvas = Canvas(size, size, None, size / 32.0)
    for shape, paint in icon_shapes(rounded):
        canvas.paint(shape, paint)
    return canvas


def icon_svg():
    defs = []
    body = []
    for n, (shape, paint) in enumerate(icon_shapes(True)):
        if isinstance(paint, Vertical):
            gid = f"g{n}"
            _, top, _, bottom = shape.bounds()  # gradient ends relative to the shape's box
            defs.append(
                f'<linearGradient id="{gid}" x1="0" y1="{fmt((paint.y0 - top) / (bottom - top))}" '
                f'x2="0" y2="{fmt((paint.y1 - top) / (bottom - top))}">'
                f'<stop offset="0" stop-color="{hexcolour(paint.top)}"/>'
                f'<stop offset="1" stop-color="{hexcolour(paint.bottom)}"/></linearGradient>')
            attrs = f' fill="url(#{gid})"'
        else:
            attrs = f' fill="{hexcolour(paint)}"'
        body.append(shape.svg(attrs))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            f'<defs>{"".join(defs)}</defs>\n' + "\n".join(body) + "\n</svg>\n")


def hexcolour(colour):
    return "#" + "".join(f"{to_byte(c):02x}" for c in colour)


def draw_logo():
    """The maker's mark and name over the band's own gradient, so the logo sits in the band."""
    canvas = Canvas(146, 60)
    canvas.paint(Box(0, 0, 146, 60), Vertical(BAND_TOP, BAND_BOTTOM, 0, 65))
    canvas.paint(Box(0, 0, 146, 1), WHITE, 0.8)
    mark = Box(4, 9, 42, 42, 9)
    canvas.paint(mark, Vertical(TEAL, TEAL_DARK, 9, 51))
    canvas.paint(Stroke([(14, 19), (25, 41), (36, 19)], 5.0), WHITE)
    name = lettering("Velmora", 54, 31, 17, 2.5, 2.6)
    canvas.paint(name, INK)
    product = lettering("Tersanova", 55, 46.5, 10, 1.45, 1.9)
    canvas.paint(product, TEAL)
    return canvas


# --- File formats ---------------------------------------------------------------------------------


def bmp24(canvas):
    """An uncompressed 24-bit BMP: file header, BITMAPINFOHEADER, rows bottom-up padded to 4."""
    w, h = canvas.width, canvas.height
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b = canvas.rgb_bytes(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    image = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(image), 0, 0, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0, 14 + len(info))
    return header + info + image


def ico32(canvas):
    """An icon file holding one 32 x 32 image of 32 bits per pixel, fully opaque, mask all zero."""
    assert canvas.width == 32 and canvas.height == 32
    pixels = bytearray()
    for y in range(31, -1, -1):
        for x in range(32):
            r, g, b = canvas.rgb_bytes(x, y)
            pixels += bytes((b, g, r, 255))
    mask = bytes(32 * 4)  # 1 bit a pixel, rows padded to 32 bits
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + bytes(pixels) + mask
    assert len(image) == 4264
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def png(canvas, magnify=1):
    """An 8-bit RGBA PNG, optionally enlarged pixel by pixel."""
    w, h = canvas.width * magnify, canvas.height * magnify
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b, a = canvas.rgba_bytes(x // magnify, y // magnify)
            raw += bytes((r, g, b, a))
    return png_bytes(w, h, bytes(raw))


def png_bytes(w, h, rgba_rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rgba_rows, 9)) + chunk(b"IEND", b""))


def jpeg(canvas):
    """Encodes with cjpeg (baseline, full-resolution colour), then sets 72 dpi in the JFIF."""
    cjpeg = shutil.which("cjpeg")
    if not cjpeg:
        sys.exit("make-pictures: cjpeg not found (apt-get install libjpeg-turbo-progs)")
    ppm = bytearray(f"P6\n{canvas.width} {canvas.height}\n255\n".encode())
    for y in range(canvas.height):
        for x in range(canvas.width):
            ppm += bytes(canvas.rgb_bytes(x, y))
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "logo.ppm")
        with open(source, "wb") as f:
            f.write(ppm)
        data = bytearray(subprocess.run(
            [cjpeg, "-quality", "95", "-baseline", "-sample", "1x1", "-dct", "int", source],
            check=True, stdout=subprocess.PIPE).stdout)
    # SOI, then APP0: length, "JFIF\0", version, density unit, X density, Y density.
    assert data[0:4] == b"\xff\xd8\xff\xe0" and data[6:11] == b"JFIF\0", "no JFIF header"
    assert data[11:13] == b"\x01\x01", "not JFIF 1.01"
    data[13:18] = struct.pack(">BHH", 1, 72, 72)
    check_baseline(bytes(data), canvas.width, canvas.height)
    return bytes(data)


def check_baseline(data, width, height):
    """The first frame header must be SOF0 with 8-bit samples, the size and three components."""
    pos = 2
    while pos + 4 <= len(data):
        marker, length = data[pos + 1], struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            precision, h, w, components = struct.unpack(">BHHB", data[pos + 4:pos + 10])
            assert marker == 0xC0, f"frame is SOF{marker - 0xC0}, not baseline"
            assert (precision, w, h, components) == (8, width, height, 3)
            return
        pos += 2 + length
    raise AssertionError("no frame header")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{os.path.relpath(path, ROOT)}: {len(data)} bytes")


# --- Previews -------------------------------------------------------------------------------------


def over_band(glyph, x, y, transparent=True):
    """The band with a picture laid on it; a glyph's lower-left colour shows the band through."""
    band = draw_band()
    canvas = Canvas(160, 65)
    for py in range(65):
        for px in range(160):
            canvas.pixels[py * 160 + px] = list(band.pixels[py * 65 + px % 65])
    key = glyph.rgb_bytes(0, glyph.height - 1)
    for gy in range(glyph.height):
        for gx in range(glyph.width):
            if transparent and glyph.rgb_bytes(gx, gy) == key:
                continue
            if 0 <= x + gx < 160 and 0 <= y + gy < 65:
                canvas.pixels[(y + gy) * 160 + x + gx] = list(glyph.pixels[gy * glyph.width + gx])
    return canvas


def decode_ppm(data):
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    body = parts[4]
    canvas = Canvas(w, h)
    for i in range(w * h):
        canvas.pixels[i] = [body[3 * i] / 255, body[3 * i + 1] / 255, body[3 * i + 2] / 255, 1.0]
    return canvas


def previews(directory, pictures, logo_data):
    os.makedirs(directory, exist_ok=True)
    logo = decode_ppm(subprocess.run(["djpeg", "-pnm"], input=logo_data, check=True,
                                     stdout=subprocess.PIPE).stdout)
    pictures = dict(pictures, logo_decoded=logo)
    for name, canvas in pictures.items():
        with open(os.path.join(directory, name + ".png"), "wb") as f:
            f.write(png(canvas, max(1, 256 // max(canvas.width, canvas.height))))
    scene = over_band(pictures["open_glyph"], 23, 2)
    with open(os.path.join(directory, "band_open.png"), "wb") as f:
        f.write(png(scene, 4))
    scene = over_band(logo, 7, 0, transparent=False)
    with open(os.path.join(directory, "band_logo.png"), "wb") as f:
        f.write(png(scene, 4))
    scene = over_band(pictures["options_glyph"], 20, 2)
    with open(os.path.join(directory, "band_options.png"), "wb") as f:
        f.write(png(scene, 4))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR", help="also write enlarged PNG copies here")
    args = parser.parse_args()

    pictures = {
        "band": draw_band(),
        "open_glyph": draw_open_glyph(),
        "options_glyph": draw_options_glyph(),
        "logo": draw_logo(),
        "icon": draw_icon(32, rounded=False),
    }
    for name in ("open_glyph", "options_glyph"):
        assert pictures[name].rgb_bytes(0, pictures[name].height - 1) == (255, 255, 255)

    write(os.path.join(PICTURES, "band.bmp"), bmp24(pictures["band"]))
    write(os.path.join(PICTURES, "open_glyph.bmp"), bmp24(pictures["open_glyph"]))
    write(os.path.join(PICTURES, "options_glyph.bmp"), bmp24(pictures["options_glyph"]))
    logo_data = jpeg(pictures["logo"])
    write(os.path.join(PICTURES, "logo.jpg"), logo_data)
    write(os.path.join(PICTURES, "MAINICON.ico"), ico32(pictures["icon"]))

    for size in (32, 48, 128, 256):
        # The 32-pixel theme icon is the window icon's own drawing, with rounded corners.
        icon = draw_icon(size, rounded=True)
        pictures[f"icon{size}"] = icon
        write(os.path.join(ICONS, f"{size}x{size}", "apps", "tersanova.png"), png(icon))
    write(os.path.join(ICONS, "scalable", "apps", "tersanova.svg"), icon_svg().encode())

    if args.preview:
        previews(args.preview, pictures, logo_data)


if __name__ == "__main__":
    main()
