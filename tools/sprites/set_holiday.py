"""Holiday Wonderland."""

import math

from common import bear, dino, sprite
from plush import arc_pts, dark, path


def scarf(s, cx, y, half_w, c, stripe=None, tail_side=1, tail_len=70):
    band = s.ellipse(cx, y, half_w, 17)
    s.fill(band, c, puff=0.8)
    tx = cx + tail_side * half_w * 0.45
    tail = s.poly(path(((tx - 14, y + 4), (tx - 18, y + 30), (tx - 14, y + tail_len - 10), (tx - 12, y + tail_len)),
                       [(tx + 14, y + tail_len + 2)],
                       ((tx + 14, y + tail_len + 2), (tx + 16, y + 40), (tx + 18, y + 20), (tx + 16, y + 4))), round_r=3)
    s.fill(tail, dark(c, 0.05), puff=0.7)
    if stripe:
        for k in range(2):
            yy = y + 22 + k * 20
            s.flat(s.rect(tx - 22, yy, tx + 22, yy + 7), stripe, 0.95, clip=tail)
        for k in (-2, 0, 2):
            xx = cx + k * half_w * 0.3
            s.flat(s.rect(xx - 5, y - 20, xx + 5, y + 20), stripe, 0.95, clip=band)
    for k in range(4):
        xx = tx - 10 + k * 7
        s.flat(s.stroke([(xx, y + tail_len - 2), (xx, y + tail_len + 10)], 3.0), dark(c, 0.1))


def santa_hat(s, cx, top_y, brim_y, brim_w, droop=1, tip=None):
    tip = tip or (cx + droop * brim_w * 1.05, top_y + 40)
    hat = path(((cx - brim_w, brim_y), (cx - brim_w * 0.6, top_y - 10), (cx + brim_w * 0.4, top_y - 30), tip),
               ((tip[0] - 8, tip[1] + 10), (cx + brim_w * 0.6, top_y + 10), (cx + brim_w * 0.9, brim_y - 10), (cx + brim_w, brim_y)))
    s.fill(s.poly(hat, round_r=5), "#e8313f")
    s.fill(s.ellipse(cx, brim_y, brim_w + 8, 17), "#fbf8f2", puff=0.9, noise=1.6)
    s.fill(s.circle(tip[0], tip[1], 17), "#fbf8f2", noise=1.6)


@sprite("santa_dino", w=320)
def s_santa_dino(s):
    def hat(g):
        hx, hy = g["hx"], g["hy"]
        santa_hat(s, hx - 4, hy - 100, hy - 42, 58, droop=-1, tip=(hx - 78, hy - 66))

    g = dino(s, "#6fcf7d", "#fff0b8", "#4aa0e0", head_extra=hat, spike_n=4)
    scarf(s, g["bx"] + 4, g["by"] - 66, 52, "#e8313f", stripe="#ffffff", tail_side=-1, tail_len=56)


@sprite("reindeer")
def s_reindeer(s):
    fur = "#a8703f"
    cx = 150
    hy = 118
    # antlers behind the head
    for sx in (-1, 1):
        main = [(cx + sx * 34, hy - 56), (cx + sx * 50, hy - 92), (cx + sx * 70, hy - 116), (cx + sx * 98, hy - 122)]
        s.fill(s.limb(main, 16, 12), "#e4c18a")
        s.fill(s.limb([(cx + sx * 54, hy - 96), (cx + sx * 40, hy - 126)], 13, 10), "#e4c18a")
        s.fill(s.limb([(cx + sx * 74, hy - 114), (cx + sx * 72, hy - 142)], 12, 9), "#e4c18a")
        # leaf-shaped ears sticking out sideways
        s.fill(s.ellipse(cx + sx * 86, hy - 30, 26, 13, ang=sx * -0.45), fur)
        s.fill(s.ellipse(cx + sx * 86, hy - 30, 15, 7, ang=sx * -0.45), "#f0c9a4", puff=0.5, shadow=0.1)
    g = bear(s, fur, muzzle="#f0d6b4", inner="#f0c9a4", belly="#f0d6b4", ears=False, top=30, nose="#e0283a")
    # big shiny red nose
    my = g["hy"] + 26
    s.fill(s.ellipse(cx, my - 8, 17, 13), "#ff2a3a", specular=0.7, shine=18, puff=1.2)
    s.soft(s.ellipse(cx, my - 8, 22, 18), "#ff6070", 6, 0.35)
    s.flat(s.circle(cx - 6, my - 13, 4), "#ffffff", 0.9, noise=0)
    # collar with a golden bell
    by = g["by"]
    s.fill(s.ellipse(cx, by - 66, 56, 12), "#2f9e4f", puff=0.7)
    s.fill(s.circle(cx, by - 50, 14), "#f6c640", specular=0.6, shine=14, ramp=["#8a5a10", "#d9a22c", "#ffe27a", "#fff6c8"])
    s.flat(s.stroke([(cx - 7, by - 46), (cx + 7, by - 46)], 2.2), "#6a4208")


@sprite("snowman")
def s_snowman(s):
    cx = 150
    snow = "#f4f7fc"
    # stick arms
    s.fill(s.limb([(cx - 70, 206), (cx - 112, 176), (cx - 132, 150)], 10, 8), "#7a4f2e", puff=0.6)
    s.fill(s.limb([(cx - 112, 176), (cx - 128, 182)], 8, 6), "#7a4f2e", puff=0.6)
    s.fill(s.limb([(cx + 70, 206), (cx + 112, 176), (cx + 132, 150)], 10, 8), "#7a4f2e", puff=0.6)
    s.fill(s.limb([(cx + 112, 176), (cx + 120, 160)], 8, 6), "#7a4f2e", puff=0.6)
    s.fill(s.ellipse(cx, 262, 92, 70), snow, grad=("#ffffff", "#dfe8f6"))
    s.fill(s.ellipse(cx, 148, 70, 62), snow, grad=("#ffffff", "#e6edf8"))
    s.fill(s.ellipse(cx, 164, 62, 50), snow, grad=("#ffffff", "#e4ebf7"))
    for k, y in enumerate((238, 270, 302)):
        s.button_eye(cx, y - 6, 7, "#2a2a36")
    s.seam_ellipse(cx, 262, 80, 58, "#b8c6dc", a0=0.1 * math.pi, a1=0.9 * math.pi, width=1.6, dash=5, gap=4)
    # scarf
    scarf(s, cx, 206, 66, "#e8313f", stripe="#3fb35a", tail_side=1, tail_len=60)
    # top hat
    s.fill(s.ellipse(cx, 98, 74, 14), "#2b2b3a", puff=0.6, specular=0.2)
    s.fill(s.rrect(cx - 46, 22, cx + 46, 100, 10), "#2b2b3a", puff=0.6, specular=0.2)
    s.fill(s.rect(cx - 46, 76, cx + 46, 92) * s.rrect(cx - 46, 22, cx + 46, 100, 10), "#e8313f", puff=0.5, shadow=0.0)
    s.fill(s.ellipse(cx + 28, 80, 9, 12), "#3fb35a", puff=0.7)
    s.fill(s.circle(cx + 36, 86, 6), "#e8313f", puff=0.8)
    # face: coal eyes, carrot nose, smile of coal dots
    s.button_eye(cx - 24, 146, 9, "#24242e")
    s.button_eye(cx + 24, 146, 9, "#24242e")
    s.fill(s.poly([(cx - 6, 158), (cx + 44, 170), (cx - 4, 174)], round_r=3), "#ff8b2c", puff=0.8)
    for k in range(5):
        a = math.pi * (0.2 + 0.15 * k)
        s.flat(s.circle(cx + 26 * math.cos(a), 172 + 12 * math.sin(a), 3.2), "#2a2a36", 1)
    s.blush(cx - 44, 172, 11, 6.5)
    s.blush(cx + 44, 172, 11, 6.5)


@sprite("polar_bear")
def s_polar_bear(s):
    fur = "#f3f0e8"
    g = bear(s, fur, muzzle="#fffdf8", inner="#d9e4f2", belly="#fffdf8", stitch="#b8c2d4")
    cx, by = g["cx"], g["by"]
    scarf(s, cx, by - 66, 62, "#3f86e0", stripe="#ffffff", tail_side=-1, tail_len=62)
    # earmuffs
    for sx in (-1, 1):
        s.fill(s.circle(cx + sx * 72, g["hy"] - 22, 20), "#7ec8ff", noise=1.6)
    s.fill(s.stroke(arc_pts(cx, g["hy"] - 22, 72, 76, math.pi * 1.02, math.pi * 1.98, 24), 8), "#3f86e0", specular=0.2)


@sprite("gingerbread")
def s_gingerbread(s):
    c = "#c97b3c"
    cx = 150
    parts = [s.circle(cx, 82, 64), s.ellipse(cx, 200, 62, 72),
             s.limb([(cx - 40, 170), (cx - 96, 148), (cx - 118, 136)], 44, 40),
             s.limb([(cx + 40, 170), (cx + 96, 148), (cx + 118, 136)], 44, 40),
             s.limb([(cx - 30, 240), (cx - 54, 290), (cx - 60, 308)], 50, 46),
             s.limb([(cx + 30, 240), (cx + 54, 290), (cx + 60, 308)], 50, 46)]
    import numpy as np
    m = np.maximum.reduce(parts)
    m = s.rounden(m, 5)
    s.fill(m, c, sigma=16, noise=1.3)
    icing = "#fffaf4"
    # icing squiggles at wrists and ankles
    for sx in (-1, 1):
        pts = [(cx + sx * (96 + 6 * math.sin(t * 1.2)), 126 + t * 3.2) for t in range(0, 13)]
        pts = [(cx + sx * 98 + 6 * math.sin(k * 1.3), 124 + k * 4) for k in range(10)]
        s.flat(s.stroke(pts, 4), icing)
        pts = [(cx + sx * 46 + k * 4.5 * sx, 282 + 7 * math.sin(k * 1.4)) for k in range(8)]
        s.flat(s.stroke(pts, 4), icing)
    # icing edge around the head
    s.stitches(arc_pts(cx, 82, 54, 54, 0, 2 * math.pi, 60), icing, width=2.4, dash=6, gap=4)
    for y, cc in ((172, "#e8313f"), (204, "#3fb35a"), (236, "#e8313f")):
        s.fill(s.circle(cx, y, 9), cc, specular=0.5, shine=14)
    s.button_eye(cx - 20, 74, 8.5)
    s.button_eye(cx + 20, 74, 8.5)
    s.smile(cx, 96, 30, icing, 4, 0.4)
    s.blush(cx - 38, 96, 10, 6, "#ff6f8f", 0.6)
    s.blush(cx + 38, 96, 10, 6, "#ff6f8f", 0.6)


@sprite("penguin")
def s_penguin(s):
    cx = 150
    body = "#2e3a5c"
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 38, 318, 30, 13), "#ff9d2e")
        s.fill(s.ellipse(cx + sx * 92, 222, 22, 52, ang=sx * -0.35), dark(body, 0.08))
    s.fill(s.ellipse(cx, 196, 92, 124), body)
    s.fill(s.ellipse(cx, 226, 66, 92), "#fbfaf6", puff=0.6, shadow=0.12)
    face = path(((cx, 122), (cx - 30, 96), (cx - 72, 108), (cx - 66, 150)), ((cx - 66, 150), (cx - 60, 190), (cx + 60, 190), (cx + 66, 150)),
                ((cx + 66, 150), (cx + 72, 108), (cx + 30, 96), (cx, 122)))
    s.fill(s.poly(face, round_r=4), "#fbfaf6", puff=0.6, shadow=0.12)
    s.seam_ellipse(cx, 236, 54, 70, "#c9c6d6", a0=0.15 * math.pi, a1=0.85 * math.pi, width=1.6, dash=5, gap=4)
    s.button_eye(cx - 28, 140, 9.5)
    s.button_eye(cx + 28, 140, 9.5)
    s.fill(s.poly([(cx - 16, 156), (cx + 16, 156), (cx, 176)], round_r=4), "#ff9d2e", puff=0.8)
    s.blush(cx - 48, 164, 11, 6.5)
    s.blush(cx + 48, 164, 11, 6.5)
    # knitted green hat with a pompom
    hat = s.poly(path(((cx - 84, 96), (cx - 84, 30), (cx + 84, 30), (cx + 84, 96))), round_r=0) * s.ellipse(cx, 104, 86, 84)
    s.fill(hat, "#39b463", noise=1.5)
    for k in range(-3, 4):
        s.stitches([(cx + k * 20, 36), (cx + k * 22, 90)], dark("#39b463", 0.3), width=2, dash=4, gap=3, clip=hat)
    s.fill(s.rrect(cx - 88, 80, cx + 88, 104, 12), "#e8313f", noise=1.5)
    s.fill(s.circle(cx, 20, 22), "#fbf8f2", noise=1.8)
