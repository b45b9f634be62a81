"""Every picture of a brand's skin archive, drawn from the brand's accent colour.

Each entry of `pictures(brand)` is (archive path, width, height, draw function, format); the draw
function paints a fresh Canvas. Sizes match the layouts that use them.
"""

import math

from raster import (Canvas, angular, arc, capsule, circle, darken, ellipse, hex_color, intersect,
                    lighten, linear, mix, offset, outline, polygon, polyline, radial, ring, rrect,
                    star4, with_alpha)

WHITE = (1.0, 1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0, 1.0)
INK = hex_color("#1B2430")
MUTED = hex_color("#5B6675")
LINE = hex_color("#C9D2DE")
PANEL = hex_color("#F6F8FB")
DANGER = hex_color("#E5484D")
AMBER = hex_color("#F5A524")
TEAL = hex_color("#14B8A6")
GREEN = hex_color("#22C55E")


class Palette:
    def __init__(self, accent_hex, mark="K"):
        self.accent = hex_color(accent_hex)
        self.mark = mark
        self.hot = lighten(self.accent, 0.14)
        self.pushed = darken(self.accent, 0.16)
        self.disabled = mix(self.accent, WHITE, 0.58)
        self.light = mix(self.accent, WHITE, 0.9)
        self.soft = mix(self.accent, WHITE, 0.72)
        self.deep = darken(self.accent, 0.3)


# ---------------------------------------------------------------------------------------------
# Shared motifs


def draw_logo(c, p, x, y, size):
    """The product mark: a rounded square in the accent gradient with the brand's white letter."""
    s = size / 72.0
    c.fill(rrect(x, y, x + size, y + size, 18 * s),
           linear(x, y, x + size, y + size, [(0.0, lighten(p.accent, 0.22)), (1.0, darken(p.accent, 0.12))]))
    # a soft sheen on the upper half
    c.fill(intersect(rrect(x, y, x + size, y + size, 18 * s), circle(x + 20 * s, y - 14 * s, 58 * s)),
           with_alpha(WHITE, 0.10))
    w = 4.2 * s
    if p.mark == "M":
        # two peaks: the stems and the valley meet in round joints
        c.fill(polyline([(x + 21 * s, y + 52 * s), (x + 21 * s, y + 21 * s), (x + 36 * s, y + 41 * s),
                         (x + 51 * s, y + 21 * s), (x + 51 * s, y + 52 * s)], w), WHITE)
        return
    c.fill(capsule(x + 25 * s, y + 20 * s, x + 25 * s, y + 52 * s, w), WHITE)
    c.fill(capsule(x + 28 * s, y + 38 * s, x + 47 * s, y + 20 * s, w), WHITE)
    c.fill(capsule(x + 33 * s, y + 34 * s, x + 48 * s, y + 52 * s, w), WHITE)


def eased(c0, c1, steps=8):
    """Gradient stops that ease out at both ends, so the ramp leaves no visible edge."""
    out = []
    for k in range(steps + 1):
        t = k / float(steps)
        out.append((t, mix(c0, c1, t * t * (3.0 - 2.0 * t))))
    return out


def soft_background(c, p, top, bottom_y):
    c.fill(rrect(0, 0, c.w, c.h), linear(0, 0, 0, bottom_y, eased(top, WHITE)))


def decorations(c, p, spots):
    for (cx, cy, r, alpha) in spots:
        c.fill(circle(cx, cy, r), radial(cx, cy, r, [(0.0, with_alpha(p.accent, alpha)),
                                                    (1.0, with_alpha(p.accent, 0.0))]))


def glyph_exclamation(c, cx, cy, scale, color):
    c.fill(capsule(cx, cy - 9 * scale, cx, cy + 2.5 * scale, 2.3 * scale), color)
    c.fill(circle(cx, cy + 8.5 * scale, 2.5 * scale), color)


def glyph_question(c, cx, cy, scale, color):
    c.fill(arc(cx, cy - 4.5 * scale, 6 * scale, 4.2 * scale, 180, 235), color)
    ex = cx + 6 * scale * math.cos(math.radians(55))
    ey = cy - 4.5 * scale + 6 * scale * math.sin(math.radians(55))
    c.fill(capsule(ex, ey, cx, cy + 3 * scale, 2.1 * scale), color)
    c.fill(circle(cx, cy + 9.5 * scale, 2.5 * scale), color)


def glyph_check(c, cx, cy, scale, color, width):
    c.fill(polyline([(cx - 5 * scale, cy + 0.2 * scale), (cx - 1.5 * scale, cy + 3.8 * scale),
                     (cx + 5.5 * scale, cy - 4 * scale)], width), color)


# ---------------------------------------------------------------------------------------------
# Window backgrounds


def bg_main(p):
    def draw(c):
        soft_background(c, p, p.light, 250)
        decorations(c, p, [(590, -30, 210, 0.10), (40, 250, 170, 0.06), (330, 60, 140, 0.05)])
        # a faint dotted grid in the top-right corner
        for row in range(5):
            for col in range(7):
                c.fill(circle(470 + col * 14, 50 + row * 14, 1.3), with_alpha(p.accent, 0.16))
    return draw


def bg_complete(p):
    def draw(c):
        soft_background(c, p, p.light, 250)
        decorations(c, p, [(590, -30, 210, 0.08), (40, 250, 170, 0.05)])
        for r, a in ((58, 0.10), (86, 0.07), (116, 0.05), (148, 0.035)):
            c.fill(ring(325, 76, r, 1.5), with_alpha(p.accent, a))
        for (x, y, r, col) in ((205, 40, 5, p.accent), (452, 58, 4, TEAL), (236, 118, 3.5, AMBER),
                               (420, 126, 5, p.soft), (170, 92, 3, TEAL), (480, 100, 3, p.accent)):
            c.fill(star4(x, y, r * 1.8), with_alpha(col, 0.75))
    return draw


def msgbox_bg(p):
    def draw(c):
        c.fill(rrect(0, 0, c.w, c.h, 0), WHITE)
        c.fill(rrect(0, 0, c.w, 40), p.light)
        c.fill(rrect(0, 40, c.w, 41), with_alpha(LINE, 0.6))
        c.fill(outline(rrect(0, 0, c.w, c.h), 1.0), LINE)
    return draw


def waiting(p):
    def draw(c):
        card = rrect(20, 16, 300, 300, 22)
        c.shadow(offset(card, 0, 5), with_alpha(BLACK, 0.16), 14)
        c.fill(card, WHITE)
        c.fill(intersect(card, rrect(20, 16, 300, 150)), linear(0, 16, 0, 150, eased(p.light, WHITE)))
        # The border last, so the tint does not cover its upper part.
        c.fill(outline(card, 1.0), with_alpha(LINE, 0.8))
    return draw


# ---------------------------------------------------------------------------------------------
# Buttons and inputs


def button(fill, border=None, radius=8, gradient=True):
    def draw(c):
        shape = rrect(0.5, 0.5, c.w - 0.5, c.h - 0.5, radius)
        if gradient:
            c.fill(shape, linear(0, 0, 0, c.h, [(0.0, lighten(fill, 0.06)), (1.0, fill)]))
        else:
            c.fill(shape, fill)
        if border is not None:
            c.fill(outline(shape, 1.0), border)
    return draw


def sys_button(kind, state):
    def draw(c):
        glyph = MUTED
        if state == "hot":
            if kind == "close":
                c.fill(rrect(2, 2, c.w - 2, c.h - 2, 6), DANGER)
                glyph = WHITE
            else:
                c.fill(rrect(2, 2, c.w - 2, c.h - 2, 6), with_alpha(INK, 0.07))
                glyph = INK
        elif state == "pushed":
            if kind == "close":
                c.fill(rrect(2, 2, c.w - 2, c.h - 2, 6), darken(DANGER, 0.15))
                glyph = WHITE
            else:
                c.fill(rrect(2, 2, c.w - 2, c.h - 2, 6), with_alpha(INK, 0.13))
                glyph = INK
        cx, cy = c.w / 2.0, c.h / 2.0
        if kind == "close":
            c.fill(capsule(cx - 5, cy - 5, cx + 5, cy + 5, 0.8), glyph)
            c.fill(capsule(cx - 5, cy + 5, cx + 5, cy - 5, 0.8), glyph)
        else:
            c.fill(capsule(cx - 5.5, cy, cx + 5.5, cy, 0.8), glyph)
    return draw


def checkbox(p, checked, state):
    def draw(c):
        box = rrect(1, 1, c.w - 1, c.h - 1, 4)
        if state == "disabled":
            c.fill(box, hex_color("#EEF1F5"))
            c.fill(outline(box, 1.2), hex_color("#D3D9E1"))
            if checked:
                glyph_check(c, c.w / 2.0, c.h / 2.0, 1.0, hex_color("#AEB7C3"), 1.1)
            return
        if checked:
            c.fill(box, {"normal": p.accent, "hot": p.hot, "pushed": p.pushed}[state])
            glyph_check(c, c.w / 2.0, c.h / 2.0, 1.0, WHITE, 1.1)
        else:
            c.fill(box, WHITE if state != "pushed" else p.light)
            c.fill(outline(box, 1.3), {"normal": hex_color("#A9B4C2"), "hot": p.accent, "pushed": p.pushed}[state])
    return draw


def field(p, state, chevron=False):
    def draw(c):
        shape = rrect(0.5, 0.5, c.w - 0.5, c.h - 0.5, 6)
        c.fill(shape, hex_color("#F1F3F6") if state == "disabled" else WHITE)
        border = {"normal": LINE, "hot": mix(p.accent, WHITE, 0.45), "pushed": p.accent,
                  "focused": p.accent, "disabled": hex_color("#DDE2E8")}[state]
        c.fill(outline(shape, 1.3 if state in ("pushed", "focused") else 1.0), border)
        if chevron:
            cx, cy = c.w - 16.0, c.h / 2.0
            col = p.accent if state in ("hot", "pushed") else MUTED
            c.fill(polyline([(cx - 4, cy - 2), (cx, cy + 2), (cx + 4, cy - 2)], 0.8), col)
    return draw


def progress(p, fore):
    def draw(c):
        shape = rrect(0, 0, c.w, c.h, c.h / 2.0)
        if fore:
            c.fill(shape, linear(0, 0, c.w, 0, [(0.0, p.accent), (1.0, lighten(p.accent, 0.3))]))
        else:
            c.fill(shape, hex_color("#E4EAF2"))
    return draw


def dot(color):
    def draw(c):
        c.fill(circle(c.w / 2.0, c.h / 2.0, c.w / 2.0 - 0.5), color)
    return draw


# ---------------------------------------------------------------------------------------------
# Icons


def icon_circle(color, glyph):
    def draw(c):
        cx, cy = c.w / 2.0, c.h / 2.0
        r = c.w / 2.0 - 1
        c.fill(circle(cx, cy, r), linear(0, 0, 0, c.h, [(0.0, lighten(color, 0.12)), (1.0, color)]))
        glyph(c, cx, cy, c.w / 40.0, WHITE)
    return draw


def logo(p):
    def draw(c):
        draw_logo(c, p, 0, 0, c.w)
    return draw


# ---------------------------------------------------------------------------------------------
# Install-page slides (650 x 300): captions are drawn by the setup over the upper 140 pixels, the
# page dots sit at y 284, so the pictures keep both areas calm.


def slide_base(c, p, tint):
    c.fill(rrect(0, 0, c.w, c.h), linear(0, 0, 0, c.h, [(0.0, WHITE), (0.55, mix(tint, WHITE, 0.55)), (1.0, tint)]))
    decorations(c, p, [(70, 250, 120, 0.05), (590, 230, 110, 0.05)])
    c.fill(ellipse(325, 268, 170, 10), with_alpha(p.deep, 0.07))


def slide_clean(p):
    """A monitor with a disk chart being tidied up."""
    def draw(c):
        slide_base(c, p, p.light)
        # monitor
        c.shadow(rrect(230, 140, 420, 258, 10), with_alpha(BLACK, 0.10), 8)
        c.fill(rrect(230, 140, 420, 258, 10), INK)
        c.fill(rrect(238, 148, 412, 246, 5), WHITE)
        c.fill(rrect(306, 258, 344, 268), darken(INK, 0.1))
        c.fill(rrect(290, 266, 360, 272, 3), INK)
        # donut chart of disk usage
        cx, cy = 282, 197
        c.fill(ring(cx, cy, 28, 11), hex_color("#E8EEF6"))
        c.fill(arc(cx, cy, 28, 11, -90, 200, False), p.accent)
        c.fill(arc(cx, cy, 28, 11, 110, 70, False), TEAL)
        c.fill(arc(cx, cy, 28, 11, 180, 50, False), AMBER)
        # bars: before and after the clean-up
        for i, (w, col) in enumerate(((82, hex_color("#E1E7EF")), (58, p.soft), (36, p.accent))):
            y = 170 + i * 18
            c.fill(rrect(324, y, 324 + 76, y + 8, 4), hex_color("#EEF2F7"))
            c.fill(rrect(324, y, 324 + w * 76 / 82.0, y + 8, 4), col)
        # broom sweeping dust into sparkles
        c.fill(capsule(440, 160, 468, 232, 3.2), hex_color("#B7793E"))
        c.fill(polygon([(454, 226), (482, 216), (494, 252), (462, 262)]), AMBER)
        for k in range(4):
            c.fill(capsule(460 + k * 7.5, 240 - k * 2.5, 465 + k * 7.5, 258 - k * 2.5, 0.9), darken(AMBER, 0.2))
        for (x, y, r, col) in ((500, 168, 9, p.accent), (516, 200, 6, TEAL), (488, 136, 5, AMBER),
                               (196, 166, 7, p.soft), (180, 216, 5, TEAL)):
            c.fill(star4(x, y, r), col)
        for (x, y, r) in ((508, 236, 3), (522, 224, 2), (212, 244, 2.5)):
            c.fill(circle(x, y, r), with_alpha(p.accent, 0.5))
    return draw


def slide_speed(p):
    """A speed gauge with its needle in the fast zone."""
    def draw(c):
        slide_base(c, p, mix(TEAL, WHITE, 0.88))
        cx, cy = 325, 246
        c.shadow(circle(cx, cy, 96), with_alpha(BLACK, 0.06), 10)
        c.fill(intersect(circle(cx, cy, 96), rrect(cx - 100, cy - 100, cx + 100, cy + 4)), WHITE)
        c.fill(arc(cx, cy, 80, 14, 180, 180, False), hex_color("#E8EEF6"))
        c.fill(arc(cx, cy, 80, 14, 180, 60, False), AMBER)
        c.fill(arc(cx, cy, 80, 14, 240, 60, False), TEAL)
        c.fill(arc(cx, cy, 80, 14, 300, 60, False), p.accent)
        for k in range(11):
            ang = math.radians(180 + k * 18)
            r0, r1 = (58, 66) if k % 5 else (54, 66)
            c.fill(capsule(cx + r0 * math.cos(ang), cy + r0 * math.sin(ang),
                           cx + r1 * math.cos(ang), cy + r1 * math.sin(ang), 1.1), hex_color("#AEB8C5"))
        ang = math.radians(322)
        c.fill(capsule(cx, cy, cx + 62 * math.cos(ang), cy + 62 * math.sin(ang), 3.2), INK)
        c.fill(circle(cx, cy, 10), INK)
        c.fill(circle(cx, cy, 4), WHITE)
        c.fill(rrect(cx - 106, cy + 2, cx + 106, cy + 8, 3), hex_color("#DCE3EC"))
        # speed streaks
        for i, (x, y, l) in enumerate(((150, 170, 56), (130, 196, 72), (158, 222, 44),
                                       (444, 176, 50), (452, 204, 66), (440, 230, 40))):
            col = with_alpha(p.accent if i % 2 == 0 else TEAL, 0.55)
            c.fill(capsule(x, y, x + l, y, 2.6), col)
        c.fill(star4(488, 150, 8), AMBER)
        c.fill(star4(170, 146, 6), p.accent)
    return draw


def slide_privacy(p):
    """A shield with a check mark, guarding a few private items."""
    def draw(c):
        slide_base(c, p, mix(p.accent, WHITE, 0.86))
        cx = 325
        pts = [(cx, 136), (cx + 58, 156), (cx + 54, 204)]
        # right flank curve down to the point
        for k in range(1, 9):
            t = k / 8.0
            pts.append((cx + 54 * (1 - t) ** 1.3, 204 + 62 * math.sin(t * math.pi / 2)))
        left = [(2 * cx - x, y) for (x, y) in reversed(pts[1:-1])]
        shield = polygon(pts + left)
        c.shadow(offset(shield, 0, 4), with_alpha(p.deep, 0.18), 10)
        c.fill(shield, linear(cx - 60, 136, cx + 60, 266, [(0.0, lighten(p.accent, 0.25)), (1.0, darken(p.accent, 0.1))]))
        c.fill(intersect(shield, rrect(cx - 70, 120, cx, 280)), with_alpha(WHITE, 0.10))
        glyph_check(c, cx, 196, 3.2, WHITE, 4.2)
        # orbit with small badges
        c.fill(ring(cx, 200, 104, 1.4), with_alpha(p.accent, 0.22))
        for ang, col, kind in ((200, AMBER, "lock"), (330, TEAL, "eye"), (160, p.soft, "doc"), (20, p.accent, "dot")):
            a = math.radians(ang)
            x, y = cx + 104 * math.cos(a), 200 + 104 * math.sin(a)
            c.shadow(circle(x, y, 17), with_alpha(BLACK, 0.08), 5)
            c.fill(circle(x, y, 17), WHITE)
            if kind == "lock":
                c.fill(rrect(x - 7, y - 2, x + 7, y + 8, 2), col)
                c.fill(arc(x, y - 3, 4.5, 2.2, 180, 180, False), col)
            elif kind == "eye":
                c.fill(intersect(circle(x, y + 7, 11), circle(x, y - 7, 11)), col)
                c.fill(circle(x, y, 3.2), WHITE)
            elif kind == "doc":
                c.fill(rrect(x - 6, y - 8, x + 6, y + 8, 2), col)
                for k in range(3):
                    c.fill(capsule(x - 3, y - 3 + k * 4, x + 3, y - 3 + k * 4, 0.8), WHITE)
            else:
                c.fill(circle(x, y, 6), col)
        for (x, y, r, col) in ((212, 148, 6, AMBER), (446, 248, 7, p.accent), (452, 136, 5, TEAL)):
            c.fill(star4(x, y, r), col)
    return draw


# ---------------------------------------------------------------------------------------------
# Launch window frames (320 x 320, transparent): a spinner ring around the logo that loops over
# the 21 frames. The head runs ahead while the tail catches up, so the arc breathes as it turns.


SPIN_CX, SPIN_CY, SPIN_R = 160, 128, 66


def spinner_frame(p, k, count):
    def draw(c):
        t = k / float(count)
        c.fill(ring(SPIN_CX, SPIN_CY, SPIN_R, 7), with_alpha(p.accent, 0.10))
        length = 150 + 90 * math.sin(2 * math.pi * t)
        start = 360 * t - 90 - length / 2
        c.fill(arc(SPIN_CX, SPIN_CY, SPIN_R, 7, start, length),
               angular(SPIN_CX, SPIN_CY, start - 4, length + 8,
                       [(0.0, with_alpha(p.accent, 0.0)), (0.55, with_alpha(p.accent, 0.75)), (1.0, p.accent)]))
        # a small comet dot orbiting the other way, just outside the ring
        a = math.radians(-360 * t + 30)
        c.fill(circle(SPIN_CX + (SPIN_R + 16) * math.cos(a), SPIN_CY + (SPIN_R + 16) * math.sin(a), 3.2),
               with_alpha(TEAL, 0.8))
    return draw


def scrollbar_sheet(p):
    """scrollbar.bmp: thumb normal, hot, pushed (8 x 32 each), then the rail; over the licence
    panel's colour because a BMP has no alpha."""
    def draw(c):
        c.fill(rrect(0, 0, c.w, c.h), PANEL)
        for i, col in enumerate((hex_color("#C3CBD6"), hex_color("#A3AEBD"), mix(p.accent, WHITE, 0.2))):
            c.fill(rrect(i * 8 + 1, 1, i * 8 + 7, 31, 3), col)
        c.fill(rrect(24 + 2, 0, 24 + 6, 32, 2), hex_color("#E9EDF2"))
    return draw


def pictures(brand):
    p = Palette(brand["accent"], brand.get("mark", "K"))
    d = brand.get("dot", 10)
    out = [
        ("skin/bg_main.png", 650, 360, bg_main(p), "png"),
        ("skin/backgroud_complete.png", 650, 360, bg_complete(p), "png"),
        ("skin/msgbox_bg.png", 452, 190, msgbox_bg(p), "png"),
        ("skin/waiting.png", 320, 320, waiting(p), "png"),
        ("skin/logo.png", 72, 72, logo(p), "png"),
        ("skin/logo_small.png", 24, 24, logo(p), "png"),
        ("skin/logo_running.png", 64, 64, logo(p), "png"),
        ("skin/btn_primary_normal.png", 200, 46, button(p.accent), "png"),
        ("skin/btn_primary_hot.png", 200, 46, button(p.hot), "png"),
        ("skin/btn_primary_pushed.png", 200, 46, button(p.pushed), "png"),
        ("skin/btn_primary_disabled.png", 200, 46, button(p.disabled, gradient=False), "png"),
        ("skin/btn_small_normal.png", 96, 32, button(p.accent, radius=6), "png"),
        ("skin/btn_small_hot.png", 96, 32, button(p.hot, radius=6), "png"),
        ("skin/btn_small_pushed.png", 96, 32, button(p.pushed, radius=6), "png"),
        ("skin/btn_plain_normal.png", 96, 32, button(WHITE, LINE, 6, False), "png"),
        ("skin/btn_plain_hot.png", 96, 32, button(p.light, mix(p.accent, WHITE, 0.45), 6, False), "png"),
        ("skin/btn_plain_pushed.png", 96, 32, button(p.soft, p.accent, 6, False), "png"),
        ("skin/btn_plain_disabled.png", 96, 32, button(hex_color("#F1F3F6"), hex_color("#DDE2E8"), 6, False), "png"),
        ("skin/btn_ghost_normal.png", 72, 28, button(with_alpha(WHITE, 0.82), with_alpha(LINE, 0.9), 14, False), "png"),
        ("skin/btn_ghost_hot.png", 72, 28, button(WHITE, mix(p.accent, WHITE, 0.45), 14, False), "png"),
        ("skin/btn_ghost_pushed.png", 72, 28, button(p.light, p.accent, 14, False), "png"),
        ("skin/btn_min_normal.png", 32, 32, sys_button("min", "normal"), "png"),
        ("skin/btn_min_hot.png", 32, 32, sys_button("min", "hot"), "png"),
        ("skin/btn_min_pushed.png", 32, 32, sys_button("min", "pushed"), "png"),
        ("skin/btn_close_normal.png", 32, 32, sys_button("close", "normal"), "png"),
        ("skin/btn_close_hot.png", 32, 32, sys_button("close", "hot"), "png"),
        ("skin/btn_close_pushed.png", 32, 32, sys_button("close", "pushed"), "png"),
        ("skin/checkbox_normal.png", 18, 18, checkbox(p, False, "normal"), "png"),
        ("skin/checkbox_hot.png", 18, 18, checkbox(p, False, "hot"), "png"),
        ("skin/checkbox_pushed.png", 18, 18, checkbox(p, False, "pushed"), "png"),
        ("skin/checkbox_disabled.png", 18, 18, checkbox(p, False, "disabled"), "png"),
        ("skin/checkbox_checked.png", 18, 18, checkbox(p, True, "normal"), "png"),
        ("skin/checkbox_checked_hot.png", 18, 18, checkbox(p, True, "hot"), "png"),
        ("skin/checkbox_checked_pushed.png", 18, 18, checkbox(p, True, "pushed"), "png"),
        ("skin/checkbox_checked_disabled.png", 18, 18, checkbox(p, True, "disabled"), "png"),
        ("skin/combo_normal.png", 240, 32, field(p, "normal", True), "png"),
        ("skin/combo_hot.png", 240, 32, field(p, "hot", True), "png"),
        ("skin/combo_pushed.png", 240, 32, field(p, "pushed", True), "png"),
        ("skin/combo_disabled.png", 240, 32, field(p, "disabled", True), "png"),
        ("skin/edit_normal.png", 240, 32, field(p, "normal"), "png"),
        ("skin/edit_hot.png", 240, 32, field(p, "hot"), "png"),
        ("skin/edit_focused.png", 240, 32, field(p, "focused"), "png"),
        ("skin/edit_disabled.png", 240, 32, field(p, "disabled"), "png"),
        ("skin/progress_bg.png", 590, 8, progress(p, False), "png"),
        ("skin/progress_fore.png", 590, 8, progress(p, True), "png"),
        ("skin/dot_normal.png", d, d, dot(hex_color("#C3CCD8")), "png"),
        ("skin/dot_hot.png", d, d, dot(hex_color("#97A4B5")), "png"),
        ("skin/dot_selected.png", d, d, dot(p.accent), "png"),
        ("skin/warning.png", 22, 22, icon_circle(DANGER, glyph_exclamation), "png"),
        ("skin/message_help.png", 40, 40, icon_circle(p.accent, glyph_question), "png"),
        ("skin/message_exclamation.png", 40, 40, icon_circle(AMBER, glyph_exclamation), "png"),
        ("skin/message_download.png", 40, 40, icon_circle(TEAL, glyph_download), "png"),
        ("skin/anima/1.png", 650, 300, slide_clean(p), "png"),
        ("skin/anima/2.png", 650, 300, slide_speed(p), "png"),
        ("skin/anima/3.png", 650, 300, slide_privacy(p), "png"),
        ("scrollbar.bmp", 32, 32, scrollbar_sheet(p), "bmp"),
    ]
    for k in range(21):
        out.append(("skin/gif/bg%02d.png" % k, 320, 320, spinner_frame(p, k, 21), "png"))
    return out


def glyph_download(c, cx, cy, scale, color):
    c.fill(capsule(cx, cy - 9 * scale, cx, cy + 4 * scale, 2.2 * scale), color)
    c.fill(polyline([(cx - 6 * scale, cy - 1 * scale), (cx, cy + 5 * scale), (cx + 6 * scale, cy - 1 * scale)],
                    2.2 * scale), color)
    c.fill(capsule(cx - 8 * scale, cy + 10 * scale, cx + 8 * scale, cy + 10 * scale, 1.8 * scale), color)


def render(entry):
    path, w, h, draw, fmt = entry
    canvas = Canvas(w, h)
    draw(canvas)
    return canvas
