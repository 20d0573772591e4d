#!/usr/bin/env python3
"""Paints the game's UI sprites (flat, rounded, cheerful) as PNG files into assets/sprites/.

Usage: tools/icon_painter.py [--out DIR] [NAME ...]   (default: assets/sprites, every sprite)

Python's standard library only: each sprite is a stack of shapes given as signed distance functions
in the sprite's own unit square (x right, y down); a pixel's coverage comes from its distance to the
edge, which gives smooth edges without supersampling. Glyphs are white over a coloured disc so they
read over the world; the truck silhouette and the panel are white so an Image colour can tint them.

Also writes sprites.json: each sprite's size and, for the stretchable ones (buttons, panel), the
nine-slice border [left, top, right, bottom] in pixels that must not stretch.
"""

import json
import math
import os
import struct
import sys
import zlib

# Palette (ART.md: cheerful, clean).
GREEN = (67, 176, 92)
ORANGE = (243, 150, 50)
BLUE = (59, 143, 217)
RED = (229, 83, 75)
YELLOW = (247, 197, 49)
GREY = (154, 163, 173)
DARK = (47, 54, 64)
WHITE = (255, 255, 255)
CREAM = (253, 250, 243)


def darker(c, f=0.78):
    return tuple(int(v * f) for v in c)


def lighter(c, f=0.35):
    return tuple(int(v + (255 - v) * f) for v in c)


# --- Signed distance functions: negative inside, in units of the sprite's width. -----------------


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rbox(cx, cy, hw, hh, r):
    """A box of half sizes hw, hh with corners rounded by r."""

    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

    return d


def capsule(ax, ay, bx, by, r):
    """A line from a to b, r thick on each side, with round ends."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r

    return d


def polygon(points, r=0.0):
    """Any simple polygon, its corners rounded by r (the shape grows by r)."""
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return (-best if inside else best) - r

    return d


def ellipse(cx, cy, rx, ry):
    """Close enough to exact near the edge for the small ellipses drawn here."""
    k = min(rx, ry)
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k


def ring(cx, cy, r, thickness):
    c = circle(cx, cy, r)
    return lambda x, y: abs(c(x, y)) - thickness


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def clip(shape, keep):
    return lambda x, y: max(shape(x, y), keep(x, y))


def half_plane(nx, ny, ox, oy):
    """Keeps the side where (p - o) . n <= 0."""
    return lambda x, y: (x - ox) * nx + (y - oy) * ny


def star(cx, cy, outer, inner, rounding=0.0):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = outer if i % 2 == 0 else inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return polygon(pts, rounding)


# --- Painting. -------------------------------------------------------------------------------------


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # straight alpha, 0..1

    def fill(self, shape, color, alpha=1.0, soft=0.0, dx=0.0, dy=0.0):
        """Paints `shape` (offset by dx, dy) in `color`. soft > 0 blurs the edge that far (shadows)."""
        w, h = self.w, self.h
        scale = w  # shapes are in units of the width
        r, g, b = (c / 255.0 for c in color)
        for j in range(h):
            y = (j + 0.5) / scale - dy
            row = j * w
            for i in range(w):
                x = (i + 0.5) / scale - dx
                d = shape(x, y) * scale
                if soft > 0:
                    cov = max(0.0, min(1.0, 0.5 - d / (soft * scale)))
                else:
                    cov = max(0.0, min(1.0, 0.5 - d))
                if cov <= 0:
                    continue
                a = cov * alpha
                p = self.px[row + i]
                da = p[3]
                oa = a + da * (1 - a)
                p[0] = (r * a + p[0] * da * (1 - a)) / oa
                p[1] = (g * a + p[1] * da * (1 - a)) / oa
                p[2] = (b * a + p[2] * da * (1 - a)) / oa
                p[3] = oa

    def png(self):
        raw = bytearray()
        for j in range(self.h):
            raw.append(0)  # no filter
            for i in range(self.w):
                p = self.px[j * self.w + i]
                raw.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in p)

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        head = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(
            b"IEND", b"")


ICON = 256  # drawn up to about 230 px (150 units on a 1080-pixel-tall screen) without blurring


def disc(c, color, shadow=True):
    """The round base of an icon, with a soft shadow below and a darker lip."""
    if shadow:
        c.fill(circle(0.5, 0.5, 0.44), DARK, alpha=0.35, soft=0.04, dy=0.025)
    c.fill(circle(0.5, 0.5, 0.44), darker(color), dy=0.02)
    c.fill(circle(0.5, 0.5, 0.44), color)
    c.fill(clip(circle(0.5, 0.5, 0.40), half_plane(0, 1, 0.5, 0.30)), lighter(color, 0.18), alpha=0.6)


def glyph(c, shape, color=WHITE):
    c.fill(shape, DARK, alpha=0.25, soft=0.02, dy=0.012)
    c.fill(shape, color)


def add_slash(c, base):
    """The 'off' stroke across a toggle icon, with a gap in the base colour around it."""
    c.fill(capsule(0.27, 0.25, 0.73, 0.75, 0.065), base)
    glyph(c, capsule(0.27, 0.25, 0.73, 0.75, 0.035))


def note_shape():
    head1 = ellipse(0.385, 0.655, 0.085, 0.062)
    head2 = ellipse(0.645, 0.595, 0.085, 0.062)
    stem1 = rbox(0.445, 0.49, 0.022, 0.17, 0.01)
    stem2 = rbox(0.705, 0.43, 0.022, 0.17, 0.01)
    beam = polygon([(0.425, 0.32), (0.725, 0.24), (0.725, 0.33), (0.425, 0.41)], 0.005)
    return union(head1, head2, stem1, stem2, beam)


def speaker_shape():
    box = rbox(0.31, 0.5, 0.06, 0.085, 0.02)
    cone = polygon([(0.33, 0.42), (0.50, 0.29), (0.50, 0.71), (0.33, 0.58)], 0.02)
    return union(box, cone)


def waves_shape():
    right = half_plane(-1, 0, 0.545, 0)
    w1 = clip(ring(0.45, 0.5, 0.135, 0.028), right)
    w2 = clip(ring(0.45, 0.5, 0.235, 0.028), right)
    return clip(union(w1, w2), lambda x, y: abs(y - 0.5) - 0.24)


def chevron(cx, cy, size, pointing, thick):
    """An open arrow head: pointing -1 left, +1 right."""
    tip = (cx + pointing * size * 0.5, cy)
    back = cx - pointing * size * 0.5
    return union(capsule(back, cy - size, tip[0], tip[1], thick), capsule(back, cy + size, tip[0], tip[1], thick))


def crosshair():
    parts = [ring(0.5, 0.5, 0.17, 0.03), circle(0.5, 0.5, 0.045)]
    for ax, ay, bx, by in ((0.5, 0.22, 0.5, 0.33), (0.5, 0.67, 0.5, 0.78), (0.22, 0.5, 0.33, 0.5),
                           (0.67, 0.5, 0.78, 0.5)):
        parts.append(capsule(ax, ay, bx, by, 0.03))
    return union(*parts)


def control_base(c):
    """The translucent round base of the on-screen driving controls."""
    c.fill(circle(0.5, 0.5, 0.46), DARK, alpha=0.45)
    c.fill(ring(0.5, 0.5, 0.44, 0.018), WHITE, alpha=0.85)


def pedal(cx, hw, hh):
    body = rbox(cx, 0.5, hw, hh, 0.05)
    grooves = union(*(rbox(cx, 0.5 + k * hh * 0.45, hw * 0.62, 0.018, 0.018) for k in (-1, 0, 1)))
    return body, grooves


def paint_stick_base(c):
    """The walking thumb stick's round pad: the driving controls' base with a ring of four notches."""
    control_base(c)
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        tip = (0.5 + dx * 0.37, 0.5 + dy * 0.37)
        back = (0.5 + dx * 0.30, 0.5 + dy * 0.30)
        side = (dy * 0.06, dx * 0.06)
        c.fill(polygon([tip, (back[0] + side[0], back[1] + side[1]), (back[0] - side[0], back[1] - side[1])], 0.01),
               WHITE, alpha=0.75)


def paint_stick_knob(c):
    c.fill(circle(0.5, 0.5, 0.44), DARK, alpha=0.35, soft=0.04, dy=0.025)
    c.fill(circle(0.5, 0.5, 0.44), WHITE, alpha=0.85)
    c.fill(ring(0.5, 0.5, 0.40, 0.02), GREY, alpha=0.6)


# Each painter gets a Canvas and paints one sprite.
def paint_button(color):
    def p(c):
        # Unit square is the width: 384 x 192 is y in 0..0.5.
        c.fill(rbox(0.5, 0.25, 0.48, 0.21, 0.18), DARK, alpha=0.3, soft=0.02, dy=0.02)
        c.fill(rbox(0.5, 0.25, 0.48, 0.21, 0.18), darker(color), dy=0.025)
        c.fill(rbox(0.5, 0.25, 0.48, 0.21, 0.18), color)
        c.fill(clip(rbox(0.5, 0.25, 0.44, 0.18, 0.15), half_plane(0, 1, 0.5, 0.16)), lighter(color, 0.2), alpha=0.7)

    return p


def paint_panel(c):
    c.fill(rbox(0.5, 0.5, 0.47, 0.47, 0.13), DARK, alpha=0.3, soft=0.03, dy=0.015)
    c.fill(rbox(0.5, 0.5, 0.47, 0.47, 0.13), (226, 219, 204))
    c.fill(rbox(0.5, 0.5, 0.455, 0.455, 0.115), WHITE)


def paint_pause(c):
    disc(c, BLUE)
    glyph(c, union(rbox(0.41, 0.5, 0.055, 0.17, 0.03), rbox(0.59, 0.5, 0.055, 0.17, 0.03)))


def paint_play(c):
    disc(c, GREEN)
    glyph(c, polygon([(0.40, 0.32), (0.70, 0.5), (0.40, 0.68)], 0.035))


def paint_music(on):
    def p(c):
        base = BLUE if on else GREY
        disc(c, base)
        glyph(c, note_shape())
        if not on:
            add_slash(c, base)

    return p


def paint_sound(on):
    def p(c):
        base = BLUE if on else GREY
        disc(c, base)
        if on:
            glyph(c, union(speaker_shape(), waves_shape()))
        else:
            glyph(c, union(speaker_shape(), capsule(0.58, 0.41, 0.72, 0.59, 0.03),
                           capsule(0.58, 0.59, 0.72, 0.41, 0.03)))

    return p


def paint_lock(c):
    shackle = clip(ring(0.5, 0.33, 0.17, 0.05), half_plane(0, 1, 0.5, 0.42))
    shackle = union(shackle, rbox(0.33, 0.43, 0.05, 0.07, 0.02), rbox(0.67, 0.43, 0.05, 0.07, 0.02))
    body = rbox(0.5, 0.64, 0.30, 0.23, 0.07)
    hole = union(circle(0.5, 0.60, 0.06), rbox(0.5, 0.69, 0.025, 0.07, 0.02))
    c.fill(union(shackle, body), DARK, alpha=0.3, soft=0.03, dy=0.02)
    c.fill(shackle, (120, 128, 138))
    c.fill(body, darker(YELLOW), dy=0.015)
    c.fill(cut(body, hole), YELLOW)
    c.fill(hole, darker(YELLOW, 0.55))


def scaled(shape, ox, oy, s):
    """A shape drawn in the unit square, moved to (ox, oy) and scaled by s."""
    return lambda x, y: shape((x - ox) / s, (y - oy) / s) * s


def paint_locked_button(c):
    # A locked level button: the level buttons' face (the same corners and lip as theirs drawn at the
    # grid's 120 x 96 units, so it sits in the grid as one of them) in grey, a padlock in its middle.
    face = rbox(0.5, 0.4, 0.467, 0.3375, 0.2875)
    c.fill(face, DARK, alpha=0.3, soft=0.032, dy=0.032)
    c.fill(face, darker(GREY), dy=0.04)
    c.fill(face, GREY)
    c.fill(clip(rbox(0.5, 0.4, 0.404, 0.2875, 0.2417), half_plane(0, 1, 0.5, 0.254)), lighter(GREY, 0.2), alpha=0.7)
    shackle = clip(ring(0.5, 0.33, 0.17, 0.06), half_plane(0, 1, 0.5, 0.42))
    shackle = union(shackle, rbox(0.33, 0.43, 0.06, 0.07, 0.02), rbox(0.67, 0.43, 0.06, 0.07, 0.02))
    body = rbox(0.5, 0.64, 0.30, 0.23, 0.07)
    hole = union(circle(0.5, 0.60, 0.06), rbox(0.5, 0.69, 0.025, 0.07, 0.02))
    s = 0.56
    ox, oy = 0.5 - 0.5 * s, 0.41 - 0.5 * s
    c.fill(scaled(union(shackle, body), ox, oy, s), DARK, alpha=0.3, soft=0.02, dy=0.012)
    c.fill(scaled(shackle, ox, oy, s), DARK)
    c.fill(scaled(cut(body, hole), ox, oy, s), WHITE)
    c.fill(scaled(hole, ox, oy, s), DARK)


def paint_star(c):
    s = star(0.5, 0.53, 0.40, 0.17, 0.03)
    c.fill(s, DARK, alpha=0.3, soft=0.03, dy=0.02)
    c.fill(s, darker(YELLOW))
    c.fill(star(0.5, 0.53, 0.34, 0.145, 0.025), YELLOW)


def paint_arrow(pointing):
    def p(c):
        disc(c, ORANGE)
        glyph(c, chevron(0.5 + pointing * 0.03, 0.5, 0.16, pointing, 0.05))

    return p


def paint_coin(c):
    c.fill(circle(0.5, 0.5, 0.42), DARK, alpha=0.3, soft=0.03, dy=0.02)
    c.fill(circle(0.5, 0.5, 0.42), darker(YELLOW, 0.7), dy=0.025)
    c.fill(circle(0.5, 0.5, 0.42), YELLOW)
    c.fill(ring(0.5, 0.5, 0.32, 0.025), darker(YELLOW, 0.8))
    c.fill(star(0.5, 0.51, 0.18, 0.08, 0.01), lighter(YELLOW, 0.5))


def paint_cash(c):
    note = lambda dx, dy: rbox(0.5 + dx, 0.5 + dy, 0.40, 0.22, 0.05)
    c.fill(note(0.0, 0.0), DARK, alpha=0.3, soft=0.03, dy=0.03)
    c.fill(note(0.04, 0.06), darker(GREEN))
    c.fill(note(0.0, 0.0), GREEN)
    c.fill(cut(rbox(0.5, 0.5, 0.34, 0.16, 0.03), rbox(0.5, 0.5, 0.31, 0.13, 0.02)), lighter(GREEN, 0.45))
    c.fill(circle(0.5, 0.5, 0.10), lighter(GREEN, 0.45))
    c.fill(rbox(0.5, 0.5, 0.018, 0.065, 0.01), GREEN)


def truck_shape():
    # Side view facing right, 256 x 128: y in 0..0.5.
    body = rbox(0.36, 0.23, 0.28, 0.13, 0.025)
    cab = polygon([(0.66, 0.13), (0.80, 0.13), (0.92, 0.25), (0.92, 0.36), (0.66, 0.36)], 0.02)
    chassis = rbox(0.52, 0.365, 0.44, 0.025, 0.015)
    wheels = union(circle(0.22, 0.40, 0.07), circle(0.40, 0.40, 0.07), circle(0.80, 0.40, 0.07))
    window = polygon([(0.70, 0.17), (0.78, 0.17), (0.86, 0.25), (0.70, 0.25)], 0.01)
    return cut(union(body, cab, chassis, wheels), window)


def paint_truck(c):
    c.fill(truck_shape(), WHITE)


def paint_steer(pointing):
    def p(c):
        control_base(c)
        tip = 0.5 + pointing * 0.22
        back = 0.5 - pointing * 0.12
        glyph(c, polygon([(back, 0.30), (tip, 0.5), (back, 0.70)], 0.04))

    return p


def paint_accelerate(c):
    control_base(c)
    body, grooves = pedal(0.5, 0.16, 0.28)
    c.fill(body, GREEN)
    c.fill(grooves, darker(GREEN))


def paint_brake(c):
    control_base(c)
    body, grooves = pedal(0.5, 0.26, 0.18)
    c.fill(body, RED)
    c.fill(grooves, darker(RED))


def paint_check(c):
    disc(c, GREEN)
    glyph(c, union(capsule(0.32, 0.52, 0.45, 0.65, 0.05), capsule(0.45, 0.65, 0.70, 0.37, 0.05)))


def paint_close(c):
    disc(c, RED)
    glyph(c, union(capsule(0.36, 0.36, 0.64, 0.64, 0.05), capsule(0.36, 0.64, 0.64, 0.36, 0.05)))


def paint_auto_fire(on):
    def p(c):
        base = ORANGE if on else GREY
        disc(c, base)
        glyph(c, crosshair())
        if not on:
            add_slash(c, base)

    return p


def paint_rate(c):
    disc(c, ORANGE)
    glyph(c, star(0.5, 0.52, 0.25, 0.105, 0.02))


BUTTON = (384, 192)  # drawn up to about 540 x 144 px (a 360-unit button 1080 pixels tall)
BUTTON_BORDER = [88, 80, 88, 96]  # the lip at the bottom is part of the border
SPRITES = {
    "button_green": (BUTTON, paint_button(GREEN), BUTTON_BORDER),
    "button_orange": (BUTTON, paint_button(ORANGE), BUTTON_BORDER),
    "button_blue": (BUTTON, paint_button(BLUE), BUTTON_BORDER),
    "button_red": (BUTTON, paint_button(RED), BUTTON_BORDER),
    "button_yellow": (BUTTON, paint_button(YELLOW), BUTTON_BORDER),
    "button_grey": (BUTTON, paint_button(GREY), BUTTON_BORDER),
    "panel": ((512, 512), paint_panel, [96, 96, 96, 96]),
    "pause": ((ICON, ICON), paint_pause, None),
    "play": ((ICON, ICON), paint_play, None),
    "music_on": ((ICON, ICON), paint_music(True), None),
    "music_off": ((ICON, ICON), paint_music(False), None),
    "sound_on": ((ICON, ICON), paint_sound(True), None),
    "sound_off": ((ICON, ICON), paint_sound(False), None),
    "lock": ((ICON, ICON), paint_lock, None),
    "button_locked": ((240, 192), paint_locked_button, None),
    "star": ((ICON, ICON), paint_star, None),
    "arrow_left": ((ICON, ICON), paint_arrow(-1), None),
    "arrow_right": ((ICON, ICON), paint_arrow(1), None),
    "coin": ((ICON, ICON), paint_coin, None),
    "cash": ((ICON, ICON), paint_cash, None),
    "truck": ((512, 256), paint_truck, None),
    "steer_left": ((ICON, ICON), paint_steer(-1), None),
    "steer_right": ((ICON, ICON), paint_steer(1), None),
    "accelerate": ((ICON, ICON), paint_accelerate, None),
    "brake": ((ICON, ICON), paint_brake, None),
    "stick_base": ((ICON, ICON), paint_stick_base, None),
    "stick_knob": ((ICON, ICON), paint_stick_knob, None),
    "check": ((ICON, ICON), paint_check, None),
    "close": ((ICON, ICON), paint_close, None),
    "auto_fire_on": ((ICON, ICON), paint_auto_fire(True), None),
    "auto_fire_off": ((ICON, ICON), paint_auto_fire(False), None),
    "rate": ((ICON, ICON), paint_rate, None),
}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "assets", "sprites")
    args = argv[1:]
    if args[:1] == ["--out"]:
        if len(args) < 2:
            print("icon_painter: --out needs a folder", file=sys.stderr)
            return 2
        out, args = args[1], args[2:]
    names = args or list(SPRITES)
    unknown = [n for n in names if n not in SPRITES]
    if unknown:
        print("icon_painter: unknown sprite " + ", ".join(unknown) + "; known: " + ", ".join(SPRITES), file=sys.stderr)
        return 2
    os.makedirs(out, exist_ok=True)
    for name in names:
        (w, h), paint, _ = SPRITES[name]
        c = Canvas(w, h)
        paint(c)
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(c.png())
    manifest = {}
    for name, ((w, h), _, border) in sorted(SPRITES.items()):
        manifest[name] = {"size": [w, h]}
        if border:
            manifest[name]["border"] = border
    with open(os.path.join(out, "sprites.json"), "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
        f.write("\n")
    print("icon_painter: %d sprites in %s" % (len(names), os.path.normpath(out)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
