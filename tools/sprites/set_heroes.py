"""Superheroes: our own kid heroes, each with a simple emblem and colours of its own."""

import math

from common import kid, sprite
from plush import arc_pts, dark, light, path, star_pts

CHROME = ["#3b4256", "#7d8aa6", "#c6d0e4", "#f2f6ff", "#ffffff"]


def bolt_pts(cx, cy, s):
    return [(cx + x * s, cy + y * s) for x, y in ((-4, -14), (6, -14), (1, -3), (7, -3), (-5, 15), (-1, 2), (-7, 2))]


def heart_pts(cx, cy, s):
    pts = []
    for i in range(64):
        t = 2 * math.pi * i / 64
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * s, cy + y * s))
    return pts


def web_emblem(s, cx, cy, r, c="#ffffff", width=1.8):
    for k in range(8):
        a = k * math.pi / 4
        s.flat(s.stroke([(cx, cy), (cx + r * math.cos(a), cy + r * math.sin(a))], width), c, 0.95)
    for rr in (r * 0.4, r * 0.75):
        pts = []
        for k in range(9):
            a = k * math.pi / 4
            a2 = a + math.pi / 8
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
            pts.append((cx + rr * 0.86 * math.cos(a2), cy + rr * 0.86 * math.sin(a2)))
        s.flat(s.stroke(pts[:-1], width), c, 0.95)


def flame(s, x, y, size=1.0):
    s.fill(s.poly(path(((x - 14 * size, y), (x - 12 * size, y + 20 * size), (x - 4 * size, y + 34 * size), (x, y + 40 * size)),
                       ((x, y + 40 * size), (x + 4 * size, y + 34 * size), (x + 12 * size, y + 20 * size), (x + 14 * size, y))), round_r=3), "#ffb43b", emissive=0.3)
    s.fill(s.poly(path(((x - 7 * size, y), (x - 6 * size, y + 12 * size), (x - 2 * size, y + 20 * size), (x, y + 24 * size)),
                       ((x, y + 24 * size), (x + 2 * size, y + 20 * size), (x + 6 * size, y + 12 * size), (x + 7 * size, y))), round_r=2), "#fff07a", emissive=0.4)


@sprite("web_slinger")
def s_web_slinger(s):
    suit, trim = "#27b3a4", "#ff8c42"
    cx = 150
    # a web strand from the raised hand up to a little web
    web_emblem(s, cx + 96, 22, 24, "#f4f8ff", 1.6)
    s.flat(s.stroke([(cx + 92, 152), (cx + 96, 24)], 2.2), "#f4f8ff", 0.95)
    g = kid(s, suit, hair="#6b4226", boots=trim, gloves=trim, mask=trim, belt=dark(suit, 0.25), arm_pose=("hip", "up"),
            emblem=lambda g: web_emblem(s, g["cx"], g["by"] - 18, 24, "#ffffff", 1.7))
    s.stitches([(cx, g["by"] + 8), (cx, g["by"] + 56)], light(suit, 0.35), width=1.5, dash=4, gap=3)


@sprite("armor_flyer")
def s_armor_flyer(s):
    armor = "#c5cede"
    blue = "#43b7ff"
    cx = 150
    fk = dict(ramp=["#4b5468", "#8a96ad", "#c9d2e3", "#eef2fa", "#ffffff"], specular=0.5, shine=20, noise=0.3)
    for sx in (-1, 1):
        flame(s, cx + sx * 34, 304, 1.0)

    def helm(g):
        hx, hy, r = g["hx"], g["hy"], g["hr"]
        band = s.ellipse(hx, hy - 6, r + 10, r + 6) * (1 - s.ellipse(hx, hy + 12, r - 12, r - 18))
        s.fill(band, armor, sigma=12, **fk)
        s.fill(s.limb([(hx, hy - r - 4), (hx, hy - r - 22)], 8, 6), armor, **fk)
        s.fill(s.circle(hx, hy - r - 26, 8), blue, emissive=0.5, specular=0.5)
        for sx in (-1, 1):
            s.fill(s.circle(hx + sx * (r + 6), hy + 6, 14), blue, emissive=0.3, specular=0.6)

    def chest(g):
        x, y = g["cx"], g["by"] - 18
        s.fill(s.circle(x, y, 20), "#2d3a66", puff=0.5)
        s.fill(s.poly(star_pts(x, y, 17, 7), round_r=2), blue, emissive=0.6, specular=0.5)
        s.soft(s.circle(x, y, 20), "#a8e6ff", 6, 0.5)

    kid(s, armor, skin="#f3c9a0", boots="#8a96ad", gloves=blue, belt="#2d3a66", arm_pose=("down", "up"), helmet=helm,
            emblem=chest, fill_kw=fk)


@sprite("dark_knight")
def s_dark_knight(s):
    navy, gold = "#2f3766", "#f2c14e"
    cape = "#5b3f9e"

    def helm(g):
        hx, hy, r = g["hx"], g["hy"], g["hr"]
        # a purple plume over a round helmet with an open face
        s.fill(s.poly(path(((hx - 10, hy - r - 4), (hx - 20, hy - r - 50), (hx + 40, hy - r - 60), (hx + 70, hy - r - 30)),
                           ((hx + 70, hy - r - 30), (hx + 40, hy - r - 30), (hx + 20, hy - r - 10), (hx + 10, hy - r))), round_r=6), "#a36bff")
        band = s.ellipse(hx, hy - 4, r + 12, r + 8) * (1 - s.ellipse(hx, hy + 14, r - 14, r - 20))
        s.fill(band, navy, sigma=12, specular=0.35, shine=18)
        s.fill(s.rect(hx - 6, hy - r - 8, hx + 6, hy - 24) * band, gold, puff=0.5, specular=0.5, shadow=0.05)
        s.stitches(arc_pts(hx, hy + 14, r - 8, r - 14, 1.1 * math.pi, 1.9 * math.pi, 30), light(navy, 0.4), width=1.5, dash=4, gap=3)

    def moon(g):
        x, y = g["cx"], g["by"] - 16
        m = s.circle(x, y, 20) * (1 - s.circle(x + 10, y - 6, 17))
        s.fill(m, gold, specular=0.5, shine=16, puff=0.7)
        s.fill(s.poly(star_pts(x + 12, y + 4, 7, 3), round_r=1), gold, puff=0.5)

    kid(s, navy, cape=cape, boots=gold, gloves=gold, belt=gold, arm_pose=("down", "hip"), helmet=helm, emblem=moon,
            fill_kw=dict(specular=0.25, shine=16))


@sprite("cape_flyer")
def s_cape_flyer(s):
    suit, cape = "#ef476f", "#ffc93c"

    def emb(g):
        x, y = g["cx"], g["by"] - 18
        s.fill(s.circle(x, y, 22), "#ffffff", puff=0.6)
        s.fill(s.poly(star_pts(x, y, 18, 8), round_r=2), cape, puff=0.7, specular=0.3)

    def cape_wave(g):
        pass

    kid(s, suit, hair="#3b2a20", hair_style="spiky", cape=cape, boots=cape, gloves=cape, belt=cape,
            arm_pose=("down", "up"), emblem=emb, cape_flare=1.0)


@sprite("lightning_girl")
def s_lightning_girl(s):
    suit, bolt = "#8f5be0", "#ffd93b"

    def emb(g):
        s.fill(s.poly(bolt_pts(g["cx"], g["by"] - 14, 2.1), round_r=1.5), bolt, specular=0.3, emissive=0.2)

    def zap(g):
        x, y = g["handR"]
        s.fill(s.poly(bolt_pts(x + 16, y - 34, 1.9), round_r=1.5), bolt, emissive=0.4)
        s.soft(s.poly(bolt_pts(x + 16, y - 34, 2.2)), "#fff6b0", 4, 0.5)

    kid(s, suit, hair="#ff9a3c", hair_style="pigtails", boots=bolt, gloves=bolt, skirt=dark(suit, 0.1),
        mask=bolt, arm_pose=("hip", "up"), emblem=emb, after_head=zap)


@sprite("shield_kid")
def s_shield_kid(s):
    suit = "#ff8a3d"

    def shield(g):
        x, y = g["cx"] + 14, g["by"] + 2
        s.fill(s.circle(x, y, 58), "#f2c14e", ramp=["#8a5a10", "#d9a22c", "#ffe27a", "#fff6c8"], specular=0.5, shine=18)
        s.fill(s.circle(x, y, 44), "#3fb5e8", puff=0.7, specular=0.3)
        s.stitches(arc_pts(x, y, 50, 50, 0, 2 * math.pi, 60), "#fff6c8", width=1.6, dash=5, gap=4)
        s.fill(s.poly(heart_pts(x, y + 2, 1.7)), "#ff5a7a", puff=0.8, specular=0.3)
        s.fill(s.circle(x - 46, y + 14, 16), "#ffffff" if False else "#f6cfa8")

    kid(s, suit, hair="#2e2a36", hair_style="round", boots="#3fb5e8", gloves="#3fb5e8", belt="#3fb5e8", arm_pose=("front", "out"),
        before_head=shield)
