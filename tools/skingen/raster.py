"""A tiny deterministic rasteriser: signed-distance shapes, flat and gradient paints, PNG and BMP.

Pure Python so that the pictures come out the same on every machine that runs it. Coverage is
taken from the shape's signed distance at the pixel centre (one sample, a one-pixel ramp), which
is enough anti-aliasing for the flat shapes of the skin.
"""

import math
import struct
import zlib


def hex_color(text, alpha=1.0):
    """'#RRGGBB' -> (r, g, b, a) floats 0..1."""
    text = text.lstrip("#")
    return (int(text[0:2], 16) / 255.0, int(text[2:4], 16) / 255.0, int(text[4:6], 16) / 255.0, alpha)


def mix(c1, c2, t):
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def with_alpha(color, alpha):
    return (color[0], color[1], color[2], alpha)


def lighten(color, amount):
    return mix(color, (1.0, 1.0, 1.0, color[3]), amount)


def darken(color, amount):
    return mix(color, (0.0, 0.0, 0.0, color[3]), amount)


def _smooth(t):
    t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
    return t * t * (3.0 - 2.0 * t)


# ---------------------------------------------------------------------------------------------
# Shapes: an object with sdf(x, y) (negative inside) and bbox (x0, y0, x1, y1).


class Shape:
    def __init__(self, sdf, bbox):
        self.sdf = sdf
        self.bbox = bbox

    def __or__(self, other):
        return union(self, other)

    def __sub__(self, other):
        return subtract(self, other)

    def __and__(self, other):
        return intersect(self, other)


def circle(cx, cy, r):
    def sdf(x, y):
        return math.hypot(x - cx, y - cy) - r
    return Shape(sdf, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    # Scaled circle distance: exact enough for the soft decorations it is used for.
    k = min(rx, ry)

    def sdf(x, y):
        return (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * k
    return Shape(sdf, (cx - rx, cy - ry, cx + rx, cy + ry))


def rrect(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def sdf(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        ox = qx if qx > 0.0 else 0.0
        oy = qy if qy > 0.0 else 0.0
        inside = qx if qx > qy else qy
        if inside > 0.0:
            inside = 0.0
        return math.hypot(ox, oy) + inside - r
    return Shape(sdf, (x0, y0, x1, y1))


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def sdf(x, y):
        px, py = x - ax, y - ay
        h = (px * dx + py * dy) / ll if ll > 0.0 else 0.0
        h = 0.0 if h < 0.0 else (1.0 if h > 1.0 else h)
        return math.hypot(px - dx * h, py - dy * h) - r
    return Shape(sdf, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def polyline(points, r):
    shape = capsule(points[0][0], points[0][1], points[1][0], points[1][1], r)
    for a, b in zip(points[1:], points[2:]):
        shape = union(shape, capsule(a[0], a[1], b[0], b[1], r))
    return shape


def ring(cx, cy, r, width):
    half = width / 2.0

    def sdf(x, y):
        return abs(math.hypot(x - cx, y - cy) - r) - half
    return Shape(sdf, (cx - r - half, cy - r - half, cx + r + half, cy + r + half))


def arc(cx, cy, r, width, start_deg, sweep_deg, round_caps=True):
    """Part of a ring from start_deg, sweep_deg long (degrees, clockwise on screen, 0 = right)."""
    half = width / 2.0
    a0 = math.radians(start_deg)
    sweep = math.radians(sweep_deg)
    e0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    e1 = (cx + r * math.cos(a0 + sweep), cy + r * math.sin(a0 + sweep))
    two_pi = 2.0 * math.pi

    def sdf(x, y):
        ang = math.atan2(y - cy, x - cx) - a0
        ang %= two_pi
        if ang <= sweep:
            return abs(math.hypot(x - cx, y - cy) - r) - half
        d0 = math.hypot(x - e0[0], y - e0[1])
        d1 = math.hypot(x - e1[0], y - e1[1])
        if round_caps:
            return min(d0, d1) - half
        return min(d0, d1) + half  # square cut: outside the sweep is outside
    return Shape(sdf, (cx - r - half, cy - r - half, cx + r + half, cy + r + half))


def polygon(points):
    n = len(points)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def sdf(x, y):
        d = (x - xs[0]) ** 2 + (y - ys[0]) ** 2
        s = 1.0
        j = n - 1
        for i in range(n):
            ex, ey = xs[j] - xs[i], ys[j] - ys[i]
            wx, wy = x - xs[i], y - ys[i]
            ee = ex * ex + ey * ey
            t = (wx * ex + wy * ey) / ee if ee > 0.0 else 0.0
            t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
            bx, by = wx - ex * t, wy - ey * t
            dd = bx * bx + by * by
            if dd < d:
                d = dd
            c1 = y >= ys[i]
            c2 = y < ys[j]
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)
    return Shape(sdf, (min(xs), min(ys), max(xs), max(ys)))


def star4(cx, cy, r, inner=0.28):
    """A four-pointed sparkle."""
    pts = []
    for k in range(8):
        ang = math.radians(-90 + 45 * k)
        rr = r if k % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(ang), cy + rr * math.sin(ang)))
    return polygon(pts)


def union(a, b):
    sa, sb = a.sdf, b.sdf
    return Shape(lambda x, y: min(sa(x, y), sb(x, y)),
                 (min(a.bbox[0], b.bbox[0]), min(a.bbox[1], b.bbox[1]),
                  max(a.bbox[2], b.bbox[2]), max(a.bbox[3], b.bbox[3])))


def subtract(a, b):
    sa, sb = a.sdf, b.sdf
    return Shape(lambda x, y: max(sa(x, y), -sb(x, y)), a.bbox)


def intersect(a, b):
    sa, sb = a.sdf, b.sdf
    return Shape(lambda x, y: max(sa(x, y), sb(x, y)),
                 (max(a.bbox[0], b.bbox[0]), max(a.bbox[1], b.bbox[1]),
                  min(a.bbox[2], b.bbox[2]), min(a.bbox[3], b.bbox[3])))


def offset(shape, dx, dy):
    s = shape.sdf
    b = shape.bbox
    return Shape(lambda x, y: s(x - dx, y - dy), (b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy))


def outline(shape, width):
    """The band of `width` just inside the shape's edge."""
    s = shape.sdf
    return Shape(lambda x, y: abs(s(x, y) + width / 2.0) - width / 2.0, shape.bbox)


# ---------------------------------------------------------------------------------------------
# Paints: a colour tuple, or a function (x, y) -> colour.


def linear(x0, y0, x1, y1, stops):
    """Gradient along the line p0 -> p1; stops: [(t, colour), ...] with t ascending."""
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy

    def paint(x, y):
        t = ((x - x0) * dx + (y - y0) * dy) / ll
        return _stop_color(stops, t)
    return paint


def radial(cx, cy, r, stops):
    def paint(x, y):
        return _stop_color(stops, math.hypot(x - cx, y - cy) / r)
    return paint


def angular(cx, cy, start_deg, sweep_deg, stops):
    """Colour by angle from start_deg over sweep_deg (clockwise), for the spinner's fading tail."""
    a0 = math.radians(start_deg)
    sweep = math.radians(sweep_deg)
    two_pi = 2.0 * math.pi

    def paint(x, y):
        ang = (math.atan2(y - cy, x - cx) - a0) % two_pi
        t = ang / sweep if ang <= sweep else (1.0 if ang - sweep < (two_pi - sweep) / 2 else 0.0)
        return _stop_color(stops, t)
    return paint


def _stop_color(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 1.0)
    return stops[-1][1]


# ---------------------------------------------------------------------------------------------


def _over(px, i, r, g, b, a):
    """Lays the straight colour (r, g, b) with alpha `a` over the premultiplied pixel at px[i]."""
    inv = 1.0 - a
    px[i] = r * a + px[i] * inv
    px[i + 1] = g * a + px[i + 1] * inv
    px[i + 2] = b * a + px[i + 2] * inv
    px[i + 3] = a + px[i + 3] * inv


class Canvas:
    """Premultiplied RGBA floats, row-major."""

    def __init__(self, width, height, background=(0.0, 0.0, 0.0, 0.0)):
        self.w = width
        self.h = height
        r, g, b, a = background
        self.px = [r * a, g * a, b * a, a] * (width * height)

    def _range(self, bbox, grow):
        x0 = max(0, int(math.floor(bbox[0] - grow)))
        y0 = max(0, int(math.floor(bbox[1] - grow)))
        x1 = min(self.w, int(math.ceil(bbox[2] + grow)))
        y1 = min(self.h, int(math.ceil(bbox[3] + grow)))
        return x0, y0, x1, y1

    def fill(self, shape, paint, opacity=1.0):
        """Draws `shape` with `paint` (colour or function) over what is there."""
        x0, y0, x1, y1 = self._range(shape.bbox, 1.0)
        sdf = shape.sdf
        px = self.px
        w = self.w
        flat = not callable(paint)
        if flat:
            fr, fg, fb, fa = paint
        for y in range(y0, y1):
            cy = y + 0.5
            row = y * w
            for x in range(x0, x1):
                d = sdf(x + 0.5, cy)
                if d >= 0.5:
                    continue
                cov = 1.0 if d <= -0.5 else 0.5 - d
                if flat:
                    r, g, b, a = fr, fg, fb, fa
                else:
                    r, g, b, a = paint(x + 0.5, cy)
                a *= cov * opacity
                if a <= 0.0:
                    continue
                _over(px, (row + x) * 4, r, g, b, a)

    def shadow(self, shape, color, blur, opacity=1.0):
        """A soft shadow: coverage falls off smoothly over `blur` pixels around the edge."""
        x0, y0, x1, y1 = self._range(shape.bbox, blur + 1.0)
        sdf = shape.sdf
        px = self.px
        w = self.w
        r, g, b, ca = color
        for y in range(y0, y1):
            cy = y + 0.5
            row = y * w
            for x in range(x0, x1):
                d = sdf(x + 0.5, cy)
                if d >= blur:
                    continue
                a = ca * opacity * (1.0 - _smooth((d + blur) / (2.0 * blur)))
                if a <= 0.0:
                    continue
                _over(px, (row + x) * 4, r, g, b, a)

    def rgba_bytes(self):
        """Straight (not premultiplied) 8-bit RGBA. Colours are rounded with an ordered dither so
        that wide, gentle gradients show no bands; exact 8-bit colours stay exact."""
        out = bytearray(self.w * self.h * 4)
        px = self.px
        w = self.w
        for i in range(0, len(px), 4):
            a = px[i + 3]
            if a <= 0.0:
                continue
            if a > 1.0:
                a = 1.0
            p = i // 4
            dither = _BAYER4[(p // w) % 4][(p % w) % 4]
            for k in range(3):
                v = px[i + k] / a
                v = 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)
                q = int(v * 255.0 + 0.5 + dither)
                out[i + k] = 0 if q < 0 else (255 if q > 255 else q)
            out[i + 3] = int(a * 255.0 + 0.5)
        return bytes(out)


_BAYER4 = [[(b + 0.5) / 16.0 - 0.5 for b in row]
           for row in ((0, 8, 2, 10), (12, 4, 14, 6), (3, 11, 1, 9), (15, 7, 13, 5))]


# ---------------------------------------------------------------------------------------------
# Files.


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(width, height, rgba, opaque=False):
    """8-bit RGBA (or RGB when `opaque`), 'Sub' filter on every row, no ancillary chunks, so
    equal pixels give equal files."""
    channels = 3 if opaque else 4
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        row = rgba[y * stride:(y + 1) * stride]
        if opaque:
            row = bytes(b for i, b in enumerate(row) if i % 4 != 3)
        raw.append(1)
        out = bytearray(len(row))
        for i, v in enumerate(row):
            left = row[i - channels] if i >= channels else 0
            out[i] = (v - left) & 0xFF
        raw += out
    header = struct.pack(">IIBBBBB", width, height, 8, 2 if opaque else 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def decode_png(data):
    """(width, height, rgba bytes) of an 8-bit RGB or RGBA non-interlaced PNG (what this module
    writes; enough to compare a committed picture with a fresh one)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    idat = bytearray()
    width = height = color_type = None
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, color_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color_type not in (2, 6) or interlace:
                raise ValueError("unsupported PNG kind")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = 4 if color_type == 6 else 3
    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    out = bytearray()
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        ftype = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 0xFF
            elif ftype == 2:
                line[i] = (line[i] + b) & 0xFF
            elif ftype == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        prev = line
        if channels == 4:
            out += line
        else:
            for i in range(0, stride, 3):
                out += line[i:i + 3] + b"\xff"
    return width, height, bytes(out)


def encode_bmp24(width, height, rgba, key=(255, 0, 255)):
    """24-bit bottom-up BMP; pixels with alpha below half become the colour key."""
    row_size = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            i = (y * width + x) * 4
            r, g, b, a = rgba[i:i + 4]
            if a < 128:
                r, g, b = key
            row += bytes((b, g, r))
        row += b"\x00" * (row_size - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)
