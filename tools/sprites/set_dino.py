"""Dino Dig."""

import math


from common import MOUTH, dino, sprite
from plush import arc_pts, dark, light, path


def quad(s, c, belly, cx=150, ground=330, f=1, body=(112, 72), leg_c=None, tail=True, fk=None):
    """A four-legged plush seen from the side; returns the body geometry."""
    fk = fk or {}
    leg_c = leg_c or dark(c, 0.06)
    bx, by = cx - f * 10, ground - 40 - body[1]
    if tail:
        pts = [(bx - f * body[0] * 0.7, by + 10), (bx - f * body[0] * 1.0, by + 30), (bx - f * body[0] * 1.22, by + 40)]
        s.fill(s.limb(pts, 54, 16), c, **fk)
    for k, lx in enumerate((-0.62, 0.52)):
        x = bx + f * lx * body[0] + f * 14
        s.fill(s.limb([(x, by + 20), (x, ground - 20)], 40, 40), dark(leg_c, 0.1), **fk)
        s.fill(s.ellipse(x, ground - 14, 22, 14), dark(leg_c, 0.1), **fk)
    s.fill(s.ellipse(bx, by, body[0], body[1]), c, **fk)
    s.fill(s.ellipse(bx + f * 8, by + body[1] * 0.5, body[0] * 0.72, body[1] * 0.4) * s.ellipse(bx, by, body[0], body[1]),
           belly, puff=0.4, shadow=0.08, **fk)
    s.stitches(arc_pts(bx, by, body[0] * 0.86, body[1] * 0.78, 1.1 * math.pi, 1.9 * math.pi, 36), dark(c, 0.35),
               width=1.6, dash=5, gap=4)
    for k, lx in enumerate((-0.45, 0.72)):
        x = bx + f * lx * body[0] - f * 6
        s.fill(s.limb([(x, by + 28), (x, ground - 20)], 42, 42), leg_c, **fk)
        s.fill(s.ellipse(x, ground - 14, 24, 15), leg_c, **fk)
        for t in (-1, 0, 1):
            s.flat(s.ellipse(x + t * 10, ground - 5, 4, 3), light(belly, 0.3), 0.95)
    return dict(bx=bx, by=by, rx=body[0], ry=body[1])


@sprite("trex", w=320)
def s_trex(s):
    skin, belly = "#d9b27c", "#f6e6c4"

    def extra(g):
        hx, hy = g["hx"], g["hy"]
        # toothy (soft, rounded) grin along the snout
        m = s.poly(path(((hx + 6, hy + 22), (hx + 40, hy + 44), (hx + 76, hy + 34), (hx + 88, hy + 18))) +
                   path(((hx + 88, hy + 18), (hx + 60, hy + 26), (hx + 30, hy + 26), (hx + 6, hy + 22))), round_r=2)
        s.fill(m, "#7a2838", puff=0.4, shadow=0.0)
        for k in range(5):
            x = hx + 18 + k * 14
            y = hy + 22 + (4 if k in (0, 4) else 6)
            s.fill(s.poly([(x - 5, y - 2), (x + 5, y - 2), (x, y + 7)], round_r=1.5), "#fffaf0", puff=0.3, shadow=0.05)
        s.button_eye(hx - 4, hy - 16, 9.5)
        s.button_eye(hx + 34, hy - 18, 9)
        s.flat(s.ellipse(hx + 78, hy - 2, 3.5, 2.5), dark(skin, 0.55))
        s.flat(s.ellipse(hx + 66, hy - 3, 3.5, 2.5), dark(skin, 0.55))
        s.blush(hx - 24, hy + 12, 11, 6)
        # a few darker stripes on the back of the head
        for k in range(3):
            a = -2.0 - k * 0.35
            x, y = hx + 66 * math.cos(a), hy + 56 * math.sin(a)
            s.flat(s.ellipse(x, y, 10, 4, ang=a + math.pi / 2), dark(skin, 0.25), 0.7)

    dino(s, skin, belly, None, face=False, head_extra=extra, tiny_arms=True, snout=1.25)


@sprite("dino_egg")
def s_dino_egg(s):
    cx = 150
    shell = "#fbf3df"
    spot = "#8fd06b"
    baby = "#6fc6d9"
    # baby dino peeking out of the top
    s.fill(s.ellipse(cx, 108, 66, 60), baby)
    s.fill(s.ellipse(cx + 20, 126, 40, 28), baby, sigma=12)
    for k, a in enumerate((-0.5, 0.0, 0.5)):
        x, y = cx - 10 + 60 * math.sin(a) * 0.9, 108 - 58 * math.cos(a)
        s.fill(s.poly([(x - 12, y + 6), (x, y - 16), (x + 12, y + 6)], round_r=4), "#ffb347", puff=0.7)
    s.fill(s.ellipse(cx, 108, 66, 60), baby, shadow=0.0)
    s.fill(s.ellipse(cx + 22, 128, 40, 26), baby, sigma=12, shadow=0.05)
    s.button_eye(cx - 18, 100, 9)
    s.button_eye(cx + 24, 98, 9)
    s.smile(cx + 8, 134, 26, MOUTH, 2.6, 0.35)
    s.blush(cx - 36, 124, 10, 6)
    s.blush(cx + 50, 124, 10, 6)
    # shell top balanced on its head
    zig = [(cx - 58, 58)] + [(cx - 58 + 11.6 * k, 58 + (8 if k % 2 else -2)) for k in range(1, 10)] + [(cx + 52, 58)]
    capm = s.poly(arc_pts(cx - 4, 52, 54, 40, math.pi, 2 * math.pi, 30) + zig[::-1])
    s.fill(capm, shell, puff=0.8)
    s.flat(s.circle(cx - 20, 34, 8) * capm, spot, 0.9)
    # egg body, crack along its top
    egg = path(((cx - 104, 170), (cx - 110, 250), (cx - 80, 330), (cx, 330)), ((cx, 330), (cx + 80, 330), (cx + 110, 250), (cx + 104, 170)))
    top = [(cx + 104 - 208 * k / 12, 158 + (16 if k % 2 else 0)) for k in range(13)]
    em = s.poly(egg + top, round_r=3)
    s.fill(em, shell, sigma=30)
    for x, y, r in ((cx - 60, 210, 16), (cx + 46, 236, 20), (cx - 20, 286, 14), (cx + 70, 296, 10), (cx - 80, 272, 9), (cx + 10, 200, 9)):
        s.fill(s.circle(x, y, r) * em, spot, puff=0.5, shadow=0.05)
    s.stitches([(cx + 100 - 200 * k / 12, 170 + (16 if k % 2 else 0)) for k in range(13)], "#c8b88e", width=1.6, dash=4, gap=3)
    # little hands gripping the shell's rim
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 62, 164, 17, 13), baby)


@sprite("triceratops", w=340)
def s_triceratops(s):
    c, belly = "#f3a04d", "#ffe0b0"
    g = quad(s, c, belly, cx=130, body=(86, 70))
    hx, hy = g["bx"] + 92, g["by"] - 30
    # frill behind the head
    s.fill(s.ellipse(hx - 20, hy - 18, 64, 74, ang=-0.3), "#e0684a")
    for k in range(7):
        a = -2.6 + k * 0.45
        x, y = hx - 20 + 60 * math.cos(a), hy - 18 + 70 * math.sin(a)
        s.fill(s.circle(x, y, 8), "#ffd26a", puff=0.6, shadow=0.05)
    s.stitches(arc_pts(hx - 20, hy - 18, 48, 58, -2.6, 0.2, 24), "#ffe0b0", width=1.6, dash=5, gap=4)
    # two long horns over the brow, one small on the nose
    for dx in (-10, 22):
        s.fill(s.limb([(hx + dx, hy - 28), (hx + dx + 12, hy - 60), (hx + dx + 26, hy - 78)], 18, 6), "#fff4dc")
    s.fill(s.ellipse(hx + 16, hy + 8, 52, 44), c)
    s.fill(s.ellipse(hx + 46, hy + 20, 34, 26), c, sigma=10)
    s.fill(s.limb([(hx + 62, hy + 2), (hx + 72, hy - 14)], 14, 5), "#fff4dc")
    s.button_eye(hx + 4, hy - 2, 8.5)
    s.button_eye(hx + 32, hy - 4, 8)
    s.smile(hx + 44, hy + 26, 30, MOUTH, 2.6, 0.3)
    s.blush(hx - 12, hy + 18, 9, 5.5)
    s.flat(s.ellipse(hx + 72, hy + 14, 3, 2.5), dark(c, 0.5))


@sprite("stego", w=340)
def s_stego(s):
    c, belly = "#49bfa7", "#dff6d0"
    plate = "#ffd45a"
    cx = 160
    bx, by, rx, ry = cx - 10, 330 - 40 - 74, 88, 74
    # plates along the arched back (drawn first so the body covers their roots)
    for k in range(6):
        a = math.pi * (1.08 + 0.84 * k / 5)
        x, y = bx + (rx - 8) * math.cos(a), by + (ry - 6) * math.sin(a)
        h = 50 - abs(k - 2.5) * 8
        ox, oy = math.cos(a), math.sin(a)
        tip = (x + ox * h, y + oy * h)
        s.fill(s.poly([(x - oy * 22 - ox * 6, y + ox * 22 - oy * 6), tip, (x + oy * 22 - ox * 6, y - ox * 22 - oy * 6)], round_r=6),
               plate if k % 2 == 0 else "#ff9f5a", puff=0.8, shadow=0.05)
    # tail spikes
    for t, (x, y) in enumerate(((bx - 112, by + 30), (bx - 96, by + 20))):
        s.fill(s.limb([(x + 6, y + 8), (x - 6, y - 18)], 12, 4), "#fff4dc")
    quad(s, c, belly, cx=cx, body=(rx, ry))
    hx, hy = bx + rx + 6, by + 18
    s.fill(s.limb([(bx + rx - 40, by - 6), (hx, hy)], 56, 48), c)
    s.fill(s.ellipse(hx + 10, hy, 46, 38), c)
    s.button_eye(hx + 4, hy - 8, 8.5)
    s.button_eye(hx + 30, hy - 10, 7.5)
    s.smile(hx + 30, hy + 18, 26, MOUTH, 2.4, 0.3)
    s.blush(hx - 14, hy + 12, 9, 5)
    # dots on the back
    for x, y in ((bx - 40, by - 30), (bx + 10, by - 44), (bx + 50, by - 26), (bx - 70, by - 4)):
        s.flat(s.circle(x, y, 6), light(c, 0.35), 0.8)


@sprite("brachio", w=320)
def s_brachio(s):
    c, belly = "#8ea6f5", "#e6ecff"
    cx = 130
    g = quad(s, c, belly, cx=cx, body=(100, 66))
    bx, by = g["bx"], g["by"]
    neck = [(bx + 54, by - 20), (bx + 82, by - 90), (bx + 96, by - 160), (bx + 104, by - 206)]
    s.fill(s.limb(neck, 58, 40), c)
    hx, hy = bx + 118, by - 222
    s.fill(s.ellipse(hx, hy, 46, 34), c)
    s.fill(s.ellipse(hx + 22, hy + 6, 34, 24), c, sigma=10)
    s.stitches(path(((bx + 40, by - 20), (bx + 70, by - 90), (bx + 80, by - 170), (bx + 90, by - 210))), dark(c, 0.3),
               width=1.6, dash=5, gap=4)
    for x, y, r in ((bx - 40, by - 30, 12), (bx + 10, by - 46, 9), (bx - 70, by, 8), (bx + 80, by - 100, 7), (bx + 92, by - 150, 6)):
        s.flat(s.circle(x, y, r), dark(c, 0.15), 0.8)
    s.button_eye(hx - 4, hy - 8, 8)
    s.button_eye(hx + 22, hy - 10, 7.5)
    s.smile(hx + 22, hy + 14, 22, MOUTH, 2.4, 0.35)
    s.blush(hx - 20, hy + 10, 8, 5)
    s.flat(s.ellipse(hx + 44, hy - 2, 2.5, 2), dark(c, 0.5))


@sprite("ptero", w=360)
def s_ptero(s):
    c, wing = "#ff8a6b", "#ffd07a"
    cx = 180
    # wings raised in a V
    for sx in (-1, 1):
        w = path(((cx + sx * 30, 190), (cx + sx * 80, 120), (cx + sx * 140, 70), (cx + sx * 172, 60)),
                 ((cx + sx * 172, 60), (cx + sx * 160, 120), (cx + sx * 150, 180), (cx + sx * 120, 220)),
                 ((cx + sx * 120, 220), (cx + sx * 100, 200), (cx + sx * 80, 220), (cx + sx * 60, 236)),
                 ((cx + sx * 60, 236), (cx + sx * 50, 220), (cx + sx * 36, 226), (cx + sx * 26, 240)))
        m = s.poly(w, round_r=4)
        s.fill(m, wing, puff=0.7)
        s.fill(s.limb([(cx + sx * 30, 180), (cx + sx * 100, 104), (cx + sx * 172, 60)], 16, 10), c)
        for k in range(2):
            s.stitches(path(((cx + sx * 50, 210), (cx + sx * 80, 170 - k * 30), (cx + sx * 110 + sx * k * 20, 140 - k * 30),
                             (cx + sx * (130 + k * 20), 190 - k * 60))), dark(wing, 0.3), width=1.5, dash=5, gap=4, clip=m)
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 26, 318, 22, 12), "#ffb347")
    s.fill(s.ellipse(cx, 246, 56, 72), c)
    s.fill(s.ellipse(cx, 262, 36, 48), "#ffe3cc", puff=0.5, shadow=0.1)
    # head with a crest to the back and a long beak
    s.fill(s.poly([(cx - 10, 110), (cx - 96, 76), (cx - 30, 140)], round_r=8), "#e85a5a")
    s.fill(s.ellipse(cx, 140, 50, 44), c)
    beak = path(((cx + 26, 132), (cx + 70, 136), (cx + 108, 148), (cx + 118, 156)), ((cx + 118, 156), (cx + 90, 164), (cx + 50, 168), (cx + 24, 162)))
    s.fill(s.poly(beak, round_r=4), "#ffc24a", puff=0.8)
    s.flat(s.stroke(path(((cx + 30, 152), (cx + 60, 154), (cx + 90, 156), (cx + 112, 156))), 2.0), dark("#ffc24a", 0.45))
    s.button_eye(cx - 12, 130, 9)
    s.button_eye(cx + 16, 128, 8.5)
    s.blush(cx - 28, 152, 9, 5.5)
