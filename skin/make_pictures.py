#!/usr/bin/env python3
"""Draws the bundled skin's pictures (skin/skins/*.png and the tray icon) from shapes.

Everything is drawn here with signed distance functions and written as PNG and ICO files with
zlib and struct alone, so the pictures can be remade on any machine with Python 3:

    python3 skin/make_pictures.py          (writes into skin/skins beside this script)
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "skins")

# The suite's colours.
BLUE = (0x2D, 0x7D, 0xF6)
BLUE_DARK = (0x15, 0x57, 0xC8)
BLUE_DEEP = (0x0E, 0x3C, 0x8F)
GREEN = (0x2E, 0xBD, 0x6B)
GREY = (0x8A, 0x94, 0xA6)
GREY_LIGHT = (0xC5, 0xCC, 0xD8)
BORDER = (0xC9, 0xD3, 0xE3)
WHITE = (0xFF, 0xFF, 0xFF)
PAGE = (0xF6, 0xF9, 0xFE)


# ---- canvas ----

class Canvas:
    """RGBA pixels (floats 0..1, straight alpha), shapes composited with "over"."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.0:
            return
        p = self.px[y * self.w + x]
        r, g, b = (c / 255.0 for c in colour)
        a = alpha + p[3] * (1.0 - alpha)
        if a <= 0.0:
            return
        k = p[3] * (1.0 - alpha)
        p[0] = (r * alpha + p[0] * k) / a
        p[1] = (g * alpha + p[1] * k) / a
        p[2] = (b * alpha + p[2] * k) / a
        p[3] = a

    def fill(self, sdf, paint, opacity=1.0, box=None):
        """Fills where sdf < 0 (anti-aliased over one pixel); paint is a colour or f(x, y)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                cx, cy = x + 0.5, y + 0.5
                cover = min(1.0, max(0.0, 0.5 - sdf(cx, cy)))
                if cover > 0.0:
                    colour = paint(cx, cy) if callable(paint) else paint
                    self.blend(x, y, colour, cover * opacity)

    def paste(self, other, dx, dy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3] > 0 and 0 <= x + dx < self.w and 0 <= y + dy < self.h:
                    self.blend(x + dx, y + dy, tuple(int(c * 255 + 0.5) for c in p[:3]), p[3])

    def rgba_rows(self):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                p = self.px[y * self.w + x]
                row += bytes(int(max(0.0, min(1.0, c)) * 255 + 0.5) for c in p)
            rows.append(bytes(row))
        return rows


def strip(frames):
    """Frames of equal size side by side, left to right."""
    w, h = frames[0].w, frames[0].h
    out = Canvas(w * len(frames), h)
    for i, frame in enumerate(frames):
        out.paste(frame, i * w, 0)
    return out


# ---- shapes (signed distance: negative inside) ----

def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return sdf


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2.0


def segment(ax, ay, bx, by, width):
    """A stroke from a to b with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def sdf(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2.0
    return sdf


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: min(p(x, y) for p in parts)


def polygon(points):
    n = len(points)

    def sdf(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / ((ex * ex + ey * ey) or 1e-9)))
            d = min(d, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return -d if inside else d
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def vertical(top, bottom, y0, y1):
    def paint(x, y):
        t = max(0.0, min(1.0, (y - y0) / float(y1 - y0)))
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
    return paint


def diagonal(start, end, size):
    def paint(x, y):
        t = max(0.0, min(1.0, (x + y) / float(2 * size)))
        return tuple(int(a + (b - a) * t) for a, b in zip(start, end))
    return paint


# ---- files ----

def png_bytes(canvas):
    raw = b"".join(b"\x00" + row for row in canvas.rgba_rows())

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def save_png(name, canvas):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png_bytes(canvas))


def bmp_icon_image(canvas):
    """One icon image in the BMP form: 32-bit colour rows bottom up, then the 1-bit mask."""
    w, h = canvas.w, canvas.h
    rows = canvas.rgba_rows()
    colour = bytearray()
    for row in reversed(rows):
        for x in range(w):
            r, g, b, a = row[4 * x:4 * x + 4]
            colour += bytes((b, g, r, a))
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x in range(w):
            if row[4 * x + 3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def save_ico(name, canvases):
    images = [bmp_icon_image(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for canvas, image in zip(canvases, images):
        out += struct.pack("<BBBBHHII", canvas.w % 256, canvas.h % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(out + b"".join(images))


# ---- the pictures ----

def shield(size):
    """The suite's mark: a blue shield with a white tick."""
    c = Canvas(size, size)
    s = size / 32.0
    outline = polygon([(16 * s, 2 * s), (28 * s, 6.5 * s), (27 * s, 18 * s), (16 * s, 30 * s),
                       (5 * s, 18 * s), (4 * s, 6.5 * s)])
    body = lambda x, y: outline(x, y) - 0.6 * s
    c.fill(body, vertical((0x4D, 0x9B, 0xFF), BLUE_DARK, 2 * s, 30 * s))
    c.fill(polygon([(16 * s, 2 * s), (28 * s, 6.5 * s), (27 * s, 18 * s), (16 * s, 30 * s)]),
           BLUE_DEEP, 0.25)
    c.fill(polyline([(10.5 * s, 16 * s), (14.5 * s, 20 * s), (22 * s, 11.5 * s)], max(1.6, 3.2 * s)), WHITE)
    return c


def menu_icon(kind):
    """A 20 x 20 line icon of a menu entry, in the suite's blue."""
    c = Canvas(20, 20)
    w = 1.8
    shapes = {
        "home": lambda: union(polyline([(2.5, 10), (10, 3), (17.5, 10)], w),
                              polyline([(5, 8.5), (5, 17), (15, 17), (15, 8.5)], w),
                              rounded_rect(8.4, 11.5, 11.6, 17.5, 0.6)),
        "checkup": lambda: union(ring(10, 10, 7.5, w),
                                 polyline([(4.5, 10.5), (7.5, 10.5), (9, 7), (11, 14), (12.5, 10.5),
                                           (15.5, 10.5)], w)),
        "shield": lambda: union(subtract(polygon([(10, 1.5), (17, 4.2), (16.4, 11), (10, 18.5), (3.6, 11),
                                                  (3, 4.2)]),
                                         polygon([(10, 4.0), (14.8, 5.8), (14.4, 10.5), (10, 15.8),
                                                  (5.6, 10.5), (5.2, 5.8)])),
                                polyline([(7.3, 9.8), (9.3, 11.8), (12.8, 7.8)], w)),
        "speed": lambda: polygon([(11.5, 1.5), (4, 11), (9.3, 11), (8, 18.5), (16, 8.5), (10.7, 8.5)]),
        "apps": lambda: union(rounded_rect(2.5, 2.5, 8.7, 8.7, 1.6), rounded_rect(11.3, 2.5, 17.5, 8.7, 1.6),
                              rounded_rect(2.5, 11.3, 8.7, 17.5, 1.6), circle(14.4, 14.4, 3.3)),
        "repair": lambda: union(subtract(circle(13, 7, 4.6), union(circle(15.2, 4.8, 2.2),
                                                                  segment(15.2, 4.8, 19, 1, 3.2))),
                                segment(10.5, 9.5, 3.5, 16.5, 3.0)),
    }
    c.fill(shapes[kind](), BLUE)
    return c


def gear(colour, background=None):
    c = Canvas(24, 24)
    if background:
        c.fill(circle(12, 12, 11.5), background[0], background[1])
    teeth = [segment(12 + 5.2 * math.cos(a), 12 + 5.2 * math.sin(a), 12 + 7.6 * math.cos(a),
                     12 + 7.6 * math.sin(a), 2.8) for a in (i * math.pi / 4 for i in range(8))]
    c.fill(subtract(union(circle(12, 12, 5.9), *teeth), circle(12, 12, 2.4)), colour)
    return c


def power(colour, background=None):
    c = Canvas(24, 24)
    if background:
        c.fill(circle(12, 12, 11.5), background[0], background[1])
    arc = subtract(ring(12, 13, 6.2, 2.0), polygon([(12, 13), (7.5, 2), (16.5, 2)]))
    c.fill(union(arc, segment(12, 4.5, 12, 11.5, 2.0)), colour)
    return c


def icon_strip(draw):
    """Normal, hover, pressed and disabled looks of a small icon button."""
    return strip([draw(GREY), draw(BLUE, ((0xE3, 0xEE, 0xFF), 1.0)), draw(BLUE_DARK, ((0xD0, 0xE1, 0xFF), 1.0)),
                  draw(GREY_LIGHT)])


def close_strip():
    def look(colour, background=None):
        c = Canvas(24, 24)
        if background:
            c.fill(circle(12, 12, 11), background[0], background[1])
        c.fill(union(segment(7.5, 7.5, 16.5, 16.5, 1.8), segment(16.5, 7.5, 7.5, 16.5, 1.8)), colour)
        return c
    return strip([look(WHITE), look(WHITE, (WHITE, 0.22)), look(WHITE, (BLUE_DEEP, 0.35)), look(GREY_LIGHT)])


def check_strip():
    """The check box's six looks: off, hover, on, disabled, hover and on, disabled and on."""
    def look(on, frame, fill):
        c = Canvas(16, 16)
        box = rounded_rect(1.5, 1.5, 14.5, 14.5, 3)
        if on:
            c.fill(box, fill)
            c.fill(polyline([(4.5, 8.2), (7, 10.7), (11.6, 5.6)], 1.8), WHITE)
        else:
            c.fill(box, WHITE)
            c.fill(lambda x, y: abs(box(x, y) + 0.6) - 0.6, frame)
        return c
    return strip([look(False, GREY_LIGHT, None), look(False, BLUE, None), look(True, None, BLUE),
                  look(False, (0xE0, 0xE4, 0xEA), None), look(True, None, (0x4D, 0x9B, 0xFF)),
                  look(True, None, GREY_LIGHT)])


def button_strip(width, height, looks):
    """A push button's four looks, each a rounded rectangle (fill, border)."""
    frames = []
    for fill, border in looks:
        c = Canvas(width, height)
        c.fill(rounded_rect(0.5, 0.5, width - 0.5, height - 0.5, 4), border)
        c.fill(rounded_rect(1.5, 1.5, width - 1.5, height - 1.5, 3), fill)
        frames.append(c)
    return strip(frames)


def menu_background(width, height, header, footer):
    """The tray menu at its full size: a white card with a blue head and a ruled foot."""
    c = Canvas(width, height)
    c.fill(rounded_rect(0, 0, width, height, 6), BORDER)
    c.fill(rounded_rect(1, 1, width - 1, height - 1, 5), WHITE)
    top = rounded_rect(1, 1, width - 1, header + 8, 5)
    c.fill(lambda x, y: max(top(x, y), y - header), diagonal((0x3C, 0x8C, 0xFF), BLUE_DARK, width))
    # Soft circles for depth.
    c.fill(circle(width - 30, 4, 34), WHITE, 0.08, box=(0, 0, width, header))
    c.fill(circle(width - 4, header, 26), WHITE, 0.06, box=(0, 0, width, header))
    c.fill(lambda x, y: max(abs(y - (height - footer + 0.5)) - 0.5, 1 - x, x - width + 1), (0xE3, 0xE8, 0xF0))
    return c


def dialog_background(width, height, header):
    c = Canvas(width, height)
    c.fill(lambda x, y: -1.0, BORDER)
    c.fill(rounded_rect(1, 1, width - 1, height - 1, 0.01), PAGE)
    c.fill(lambda x, y: max(-min(x - 1, y - 1, width - 1 - x), y - header), diagonal((0x3C, 0x8C, 0xFF), BLUE_DARK,
                                                                                   width))
    c.fill(circle(width - 60, -10, 46), WHITE, 0.07)
    c.fill(circle(width - 14, header + 4, 30), WHITE, 0.05)
    return c


# Seven segments: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
SEGMENTS = {0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc",
            8: "abcdefg", 9: "abcdfg"}


def digit(n, width=56, height=76):
    c = Canvas(width, height)
    left, right, top, bottom = 12.0, width - 12.0, 7.0, height - 7.0
    mid = (top + bottom) / 2.0
    gap, thick = 4.0, 9.0
    ends = {
        "a": (left + gap, top, right - gap, top), "d": (left + gap, bottom, right - gap, bottom),
        "g": (left + gap, mid, right - gap, mid),
        "f": (left, top + gap, left, mid - gap), "b": (right, top + gap, right, mid - gap),
        "e": (left, mid + gap, left, bottom - gap), "c": (right, mid + gap, right, bottom - gap),
    }
    shape = union(*(segment(*ends[s], thick) for s in SEGMENTS[n]))
    shadow = lambda x, y: shape(x - 1.0, y - 2.0) - 0.8
    c.fill(shadow, BLUE_DEEP, 0.18)
    c.fill(shape, vertical((0x3A, 0x8B, 0xFF), BLUE_DEEP, top, bottom))
    return c


def ball_background():
    """The memory ball's round gauge; the label's capsule is a picture of its own."""
    c = Canvas(122, 60)
    c.fill(circle(30, 30, 28), vertical((0x4D, 0x9B, 0xFF), BLUE_DARK, 2, 58))
    c.fill(ring(30, 30, 23, 3.2), WHITE, 0.35)
    return c


def ball_right():
    """The capsule right of the gauge: square where it meets the gauge, round at its end, with a
    small rocket for what a double click does."""
    c = Canvas(66, 36)
    body = rounded_rect(-20, 0, 66, 36, 18)
    c.fill(body, (0x1B, 0x2B, 0x45), 0.85)
    cx, cy = 36.0, 18.0
    hull = polygon([(cx, cy - 10), (cx + 4, cy - 4), (cx + 4, cy + 5), (cx - 4, cy + 5), (cx - 4, cy - 4)])
    fins = union(polygon([(cx - 4, cy + 1), (cx - 8, cy + 7), (cx - 4, cy + 6)]),
                 polygon([(cx + 4, cy + 1), (cx + 8, cy + 7), (cx + 4, cy + 6)]))
    c.fill(union(hull, fins), WHITE)
    c.fill(circle(cx, cy - 2, 1.6), BLUE)
    c.fill(polygon([(cx - 2.5, cy + 6), (cx + 2.5, cy + 6), (cx, cy + 11)]), (0xFF, 0xA8, 0x3A))
    return c


def ball_ring():
    c = Canvas(52, 52)
    arc = subtract(ring(26, 26, 23, 3.2), polygon([(26, 26), (60, 10), (60, -20), (40, -20)]))
    c.fill(arc, GREEN)
    return c


def rocket(flame):
    """The rocket that leaves the ball, 32 x 100, nose up; flame 0..1 sets the exhaust's length."""
    c = Canvas(32, 100)
    cx = 16.0
    body = union(polygon([(cx, 4), (cx + 6.5, 16), (cx + 6.5, 52), (cx - 6.5, 52), (cx - 6.5, 16)]),
                 rounded_rect(cx - 6.5, 14, cx + 6.5, 54, 3))
    fins = union(polygon([(cx - 6.5, 36), (cx - 13, 52), (cx - 13, 58), (cx - 6.5, 52)]),
                 polygon([(cx + 6.5, 36), (cx + 13, 52), (cx + 13, 58), (cx + 6.5, 52)]))
    length = 8 + 36 * flame
    outer = polygon([(cx - 6, 55), (cx + 6, 55), (cx, 55 + length)])
    inner = polygon([(cx - 3, 55), (cx + 3, 55), (cx, 55 + length * 0.6)])
    c.fill(outer, vertical((0xFF, 0x8A, 0x1F), (0xFF, 0x3D, 0x1F), 55, 55 + length), 0.9)
    c.fill(inner, (0xFF, 0xE6, 0x6B))
    c.fill(fins, BLUE_DARK)
    c.fill(body, vertical(WHITE, (0xDD, 0xE6, 0xF3), 4, 54))
    c.fill(polygon([(cx, 4), (cx + 5.2, 14), (cx - 5.2, 14)]), BLUE)
    c.fill(ring(cx, 28, 3.6, 1.6), BLUE_DARK)
    c.fill(circle(cx, 28, 2.8), (0x9E, 0xD0, 0xFF))
    c.fill(rounded_rect(cx - 6.5, 48, cx + 6.5, 54, 1), GREY)
    return c


def tips_background(width, height):
    """The tip above the ball: a pale card with a blue rule."""
    c = Canvas(width, height)
    c.fill(lambda x, y: -1.0, BLUE)
    c.fill(lambda x, y: max(1 - x, x - width + 1, 1 - y, y - height + 1), (0xEE, 0xF5, 0xFF))
    return c


def save_ball_pictures():
    """The memory ball's rocket (one picture a flame length) and the freed-memory tip."""
    os.makedirs(os.path.join(OUT, "ball"), exist_ok=True)
    save_png(os.path.join("ball", "ball_rocket_01.png"), rocket(0.0))
    for step in range(3, 22, 2):
        save_png(os.path.join("ball", "ball_rocket_%02d.png" % step), rocket((step - 1) / 20.0))
    save_png(os.path.join("ball", "ball_tips_bg.png"), tips_background(150, 30))
ORANGE = (0xFF, 0x9A, 0x2E)
ORANGE_DARK = (0xE0, 0x6A, 0x10)


def defence_shield():
    """The alert's mark: an orange shield with a white exclamation mark, on a soft halo."""
    c = Canvas(72, 72)
    c.fill(circle(36, 36, 35), ORANGE, 0.12)
    outline = polygon([(36, 8), (60, 17), (58, 40), (36, 65), (14, 40), (12, 17)])
    c.fill(lambda x, y: outline(x, y) - 1.0, vertical((0xFF, 0xB4, 0x4D), ORANGE_DARK, 8, 65))
    c.fill(polygon([(36, 8), (60, 17), (58, 40), (36, 65)]), ORANGE_DARK, 0.22)
    c.fill(segment(36, 21, 36, 39, 6.0), WHITE)
    c.fill(circle(36, 49, 3.6), WHITE)
    return c


def radio_strip():
    """The radio button's six looks: off, hover, on, disabled, hover and on, disabled and on."""
    def look(on, frame, dot):
        c = Canvas(16, 16)
        c.fill(circle(8, 8, 7), WHITE)
        c.fill(ring(8, 8, 6.4, 1.2), frame)
        if on:
            c.fill(circle(8, 8, 3.4), dot)
        return c
    return strip([look(False, GREY_LIGHT, None), look(False, BLUE, None), look(True, BLUE, BLUE),
                  look(False, (0xE0, 0xE4, 0xEA), None), look(True, (0x4D, 0x9B, 0xFF), (0x4D, 0x9B, 0xFF)),
                  look(True, GREY_LIGHT, GREY_LIGHT)])
# ---- the update dialog (skins/upgrade) ----

ORANGE = (0xF5, 0x8A, 0x1F)
ORANGE_DARK = (0xD8, 0x6A, 0x0B)


def upgrade_background(width, height, header, start, end):
    """The update dialog: a head in the given colours over the page, a ruled foot."""
    c = Canvas(width, height)
    c.fill(lambda x, y: -1.0, BORDER)
    c.fill(rounded_rect(1, 1, width - 1, height - 1, 0.01), PAGE)
    c.fill(lambda x, y: max(-min(x - 1, y - 1, width - 1 - x), y - header), diagonal(start, end, width),
           box=(0, 0, width, header + 1))
    c.fill(circle(width - 70, -14, 50), WHITE, 0.07, box=(0, 0, width, header))
    c.fill(circle(width - 16, header + 6, 32), WHITE, 0.05, box=(0, 0, width, header))
    foot = height - 60
    c.fill(lambda x, y: max(abs(y - (foot + 0.5)) - 0.5, 1 - x, x - width + 1), (0xE3, 0xE8, 0xF0),
           box=(0, foot - 1, width, foot + 2))
    return c


def upgrade_icon(colour, dark, mark):
    """A round badge with a white tick ("yes") or exclamation mark ("warning")."""
    c = Canvas(56, 56)
    c.fill(circle(28, 29, 26), dark, 0.18)
    c.fill(circle(28, 28, 25), vertical(colour, dark, 3, 53))
    if mark == "yes":
        c.fill(polyline([(17, 29), (25, 37), (39, 20)], 4.6), WHITE)
    else:
        c.fill(segment(28, 15, 28, 32, 5.0), WHITE)
        c.fill(circle(28, 40.5, 3.0), WHITE)
    return c


def upgrade_button(kind):
    """The upgrade button's four looks, 116 x 34, each a rounded face with its sign."""
    signs = {
        # an arrow up out of a tray: take the new version
        "upgrade": lambda cx, cy: union(segment(cx, cy - 8, cx, cy + 4, 2.4),
                                        polyline([(cx - 5, cy - 3), (cx, cy - 8), (cx + 5, cy - 3)], 2.4),
                                        polyline([(cx - 8, cy + 2), (cx - 8, cy + 8), (cx + 8, cy + 8),
                                                  (cx + 8, cy + 2)], 2.2)),
        # a cross: stop
        "cancel": lambda cx, cy: union(segment(cx - 6, cy - 6, cx + 6, cy + 6, 2.4),
                                       segment(cx + 6, cy - 6, cx - 6, cy + 6, 2.4)),
        # a tick: done
        "confirm": lambda cx, cy: polyline([(cx - 8, cy), (cx - 2, cy + 6), (cx + 9, cy - 6)], 2.6),
        # a chevron down onto a line: go on in the background
        "bkgnd": lambda cx, cy: union(polyline([(cx - 7, cy - 6), (cx, cy + 1), (cx + 7, cy - 6)], 2.4),
                                      segment(cx - 8, cy + 7, cx + 8, cy + 7, 2.2)),
    }
    primary = kind in ("upgrade", "confirm")
    if primary:
        looks = [(BLUE, BLUE_DARK, WHITE), ((0x4D, 0x9B, 0xFF), BLUE, WHITE),
                 (BLUE_DARK, BLUE_DEEP, WHITE), (GREY_LIGHT, GREY_LIGHT, WHITE)]
    else:
        looks = [(WHITE, BORDER, GREY), ((0xEE, 0xF5, 0xFF), BLUE, BLUE),
                 ((0xDD, 0xE9, 0xFF), BLUE_DARK, BLUE_DARK), (PAGE, BORDER, GREY_LIGHT)]
    frames = []
    for fill, border, ink in looks:
        c = Canvas(116, 34)
        c.fill(rounded_rect(0.5, 0.5, 115.5, 33.5, 17), border)
        c.fill(rounded_rect(1.5, 1.5, 114.5, 32.5, 16), fill)
        c.fill(signs[kind](58, 17), ink, box=(40, 0, 76, 34))
        frames.append(c)
    return strip(frames)


def upgrade_scanning(frames=12):
    """The busy sign: a ring of twelve dots whose bright head goes round, one frame a step."""
    out = []
    for step in range(frames):
        c = Canvas(56, 56)
        for i in range(12):
            angle = 2 * math.pi * i / 12 - math.pi / 2
            age = (step - i) % 12
            c.fill(circle(28 + 19 * math.cos(angle), 28 + 19 * math.sin(angle), 3.6 - age * 0.12),
                   BLUE, max(0.15, 1.0 - age / 11.0))
        out.append(c)
    return strip(out)


def upgrade_bar(colours):
    c = Canvas(300, 10)
    c.fill(rounded_rect(0, 0, 300, 10, 5), colours)
    return c


def upgrade_pictures():
    folder = os.path.join(OUT, "upgrade")
    os.makedirs(folder, exist_ok=True)
    save = lambda name, canvas: save_png(os.path.join("upgrade", name), canvas)
    save("bkgnd.png", upgrade_background(420, 260, 36, (0x3C, 0x8C, 0xFF), BLUE_DARK))
    save("bkgnd_warning.png", upgrade_background(420, 260, 36, (0xFF, 0xA4, 0x3A), ORANGE_DARK))
    save("icon_yes.png", upgrade_icon((0x4C, 0xD3, 0x86), GREEN, "yes"))
    save("icon_warning.png", upgrade_icon((0xFF, 0xA4, 0x3A), ORANGE, "warning"))
    for kind in ("upgrade", "cancel", "confirm", "bkgnd"):
        save("bt_%s.png" % ("upgrade_bkgnd" if kind == "bkgnd" else kind), upgrade_button(kind))
    save("scanning.png", upgrade_scanning())
    save("progress_back.png", upgrade_bar((0xE3, 0xE8, 0xF0)))
    save("progress_fore.png", upgrade_bar(vertical((0x4D, 0x9B, 0xFF), BLUE_DARK, 0, 10)))
def fixbug_pictures():
    """The scan result window: its background, the alert mark and the head's settings button."""
    save_png("dlg_fixbug_bg.png", dialog_background(380, 232, 36))
    orange, red = (0xFF, 0x9F, 0x2E), (0xE5, 0x48, 0x3A)
    alert = Canvas(48, 48)
    outline = polygon([(24, 3), (42, 9.5), (40.5, 27), (24, 45), (7.5, 27), (6, 9.5)])
    alert.fill(outline, vertical(orange, red, 3, 45))
    alert.fill(polygon([(24, 3), (42, 9.5), (40.5, 27), (24, 45)]), (0x9C, 0x1F, 0x14), 0.18)
    alert.fill(union(segment(24, 13, 24, 27, 4.6), circle(24, 34.5, 2.7)), WHITE)
    save_png("fixbug_alert.png", alert)
    save_png("btn_head_setting.png", strip([gear(WHITE), gear(WHITE, (WHITE, 0.22)), gear(WHITE, (BLUE_DEEP, 0.35)),
                                             gear(GREY_LIGHT)]))


def wallpaper(width, height, start, end, accent):
    """A background picture of the skin chooser: a diagonal wash with soft light circles."""
    c = Canvas(width, height)
    c.fill(lambda x, y: -1.0, diagonal(start, end, max(width, height)))
    c.fill(circle(width * 0.82, height * 0.18, height * 0.42), accent, 0.16)
    c.fill(circle(width * 0.12, height * 0.95, height * 0.36), WHITE, 0.10)
    c.fill(ring(width * 0.82, height * 0.18, height * 0.56, 2.0), WHITE, 0.12)
    return c


def skin_chooser_pictures():
    """The skin chooser: its card with a blue head, the page marker and six background pictures."""
    os.makedirs(os.path.join(OUT, "skin"), exist_ok=True)
    card = Canvas(300, 200)
    card.fill(lambda x, y: -1.0, BORDER)
    card.fill(lambda x, y: max(1 - x, x - 299, 1 - y, y - 199), WHITE)
    card.fill(lambda x, y: max(1 - x, x - 299, 1 - y, y - 30), diagonal((0x3C, 0x8C, 0xFF), BLUE_DARK, 300))
    card.fill(lambda x, y: max(12 - x, x - 288, 61 - y, y - 62), (0xE3, 0xE8, 0xF0))
    save_png(os.path.join("skin", "chooser_bg.png"), card)
    mark = Canvas(40, 3)
    mark.fill(lambda x, y: -1.0, BLUE)
    save_png(os.path.join("skin", "page_mark.png"), mark)
    washes = [((0x3C, 0x8C, 0xFF), BLUE_DEEP, WHITE), ((0x4C, 0xD3, 0x86), (0x11, 0x7A, 0x5B), WHITE),
              ((0xFF, 0xB3, 0x5C), (0xD9, 0x4E, 0x2E), (0xFF, 0xF1, 0xB8)),
              ((0xB4, 0x8C, 0xF0), (0x4A, 0x2C, 0x8F), WHITE), ((0x9A, 0xA8, 0xBE), (0x2C, 0x3E, 0x50), WHITE),
              ((0xFF, 0x8F, 0xB8), (0xB0, 0x2E, 0x6E), (0xFF, 0xE0, 0xEE))]
    for i, (start, end, accent) in enumerate(washes):
        save_png(os.path.join("skin", "skin_pic_%d.png" % i), wallpaper(380, 280, start, end, accent))


def main():
    os.makedirs(OUT, exist_ok=True)
    save_ico("tray.ico", [shield(16), shield(32), shield(48)])
    save_png("logo.png", shield(32))
    for i in range(10):
        save_png("boottime_%d.png" % i, digit(i))
    for kind in ("home", "checkup", "shield", "speed", "apps", "repair"):
        save_png("menu_%s.png" % kind, menu_icon(kind))
    # 6 entries of 34 pixels between a head of 70 and a foot of 50 (menu_tray.xml).
    save_png("menu_bg.png", menu_background(220, 70 + 6 * 34 + 50, 64, 50))
    save_png("btn_setting.png", icon_strip(gear))
    save_png("btn_exit.png", icon_strip(power))
    save_png("btn_close.png", close_strip())
    save_png("check.png", check_strip())
    save_png("btn_primary.png", button_strip(40, 30, [
        (BLUE, BLUE_DARK), ((0x4D, 0x9B, 0xFF), BLUE), (BLUE_DARK, BLUE_DEEP), (GREY_LIGHT, GREY_LIGHT)]))
    save_png("btn_plain.png", button_strip(40, 30, [
        (WHITE, BORDER), ((0xEE, 0xF5, 0xFF), BLUE), ((0xDD, 0xE9, 0xFF), BLUE_DARK), (PAGE, BORDER)]))
    save_png("dlg_exit_bg.png", dialog_background(380, 190, 36))
    save_png("dlg_boottime_bg.png", dialog_background(380, 280, 36))
    save_png("ball_bg.png", ball_background())
    save_png("ball_right.png", ball_right())
    save_png("ball_ring.png", ball_ring())
    save_ball_pictures()
    save_png("dlg_defence_bg.png", dialog_background(400, 420, 36))
    save_png("defence_shield.png", defence_shield())
    save_png("radio.png", radio_strip())
    upgrade_pictures()
    fixbug_pictures()
    skin_chooser_pictures()
    return 0


if __name__ == "__main__":
    sys.exit(main())
