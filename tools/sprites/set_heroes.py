"""Superheroes: our own kid heroes, each with a simple emblem and colours of its own."""

import math

from common import FELT, kid, sprite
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
    # swinging: a taut strand from the raised wrist runs up out of the picture
    strand = path(((cx + 92, 150), (cx + 100, 110), (cx + 104, 60), (cx + 104, 0)))
    s.fill(s.stroke(strand, 6), "#f4f8ff", puff=0.5, shadow=0.1, noise=0.5)
    s.stitches(strand, "#b9c6dc", width=1.2, dash=3, gap=5)
    kid(s, suit, hair="#6b4226", boots=trim, gloves=trim, mask=trim, belt=dark(suit, 0.25), arm_pose=("hip", "up"),
            emblem=lambda g: web_emblem(s, g["cx"], g["by"] - 18, 24, "#ffffff", 1.7), plush=True, body="tall")


@sprite("armor_flyer")
def s_armor_flyer(s):
    armor, trim = "#2fa866", "#ffcf3f"
    glow = "#7ff3ff"
    cx = 150
    for sx in (-1, 1):
        flame(s, cx + sx * 34, 304, 1.0)

    def helm(g):
        hx, hy, r = g["hx"], g["hy"], g["hr"]
        # a padded helmet with a heart-shaped face opening and two swept-back fins
        for sx in (-1, 1):
            fin = [(hx + sx * (r - 6), hy - 30), (hx + sx * (r + 34), hy - 64), (hx + sx * (r + 22), hy - 14), (hx + sx * (r + 4), hy + 2)]
            s.fill(s.poly(fin, round_r=6), trim, **FELT)
        opening = s.poly(heart_pts(hx, hy + 16, 3.6))
        band = s.ellipse(hx, hy - 4, r + 12, r + 8) * (1 - opening)
        s.fill(band, armor, sigma=12, **FELT)
        s.stitches(arc_pts(hx, hy - 4, r + 2, r - 2, 1.12 * math.pi, 1.88 * math.pi, 30), light(armor, 0.45), width=1.5, dash=4, gap=3)
        s.fill(s.rrect(hx - 7, hy - r - 6, hx + 7, hy - 26, 6) * band, trim, puff=0.5, shadow=0.08, **FELT)

    def chest(g):
        x, y = g["cx"], g["by"] - 18
        s.fill(s.circle(x, y, 22), trim, puff=0.6, **FELT)
        s.fill(s.circle(x, y, 15), glow, emissive=0.6, puff=0.5)
        s.soft(s.circle(x, y, 15), "#e6fdff", 5, 0.6)
        s.stitches(arc_pts(x, y, 19, 19, 0, 2 * math.pi, 30), dark(trim, 0.3), width=1.3, dash=3, gap=2.5)

    kid(s, armor, skin="#f3c9a0", boots=trim, gloves=trim, belt=trim, arm_pose=("down", "up"), helmet=helm,
        emblem=chest, plush=True, body="round")


@sprite("dark_knight")
def s_dark_knight(s):
    cowl, suit, gold = "#2a2f4a", "#7b86a6", "#f2c14e"

    def helm(g):
        hx, hy, r = g["hx"], g["hy"], g["hr"]
        # a cowl with two tall pointed ears over a mask; the lower face is left open
        for sx in (-1, 1):
            ear = [(hx + sx * 18, hy - r + 14), (hx + sx * 40, hy - r - 46), (hx + sx * 60, hy - r + 20)]
            s.fill(s.poly(ear, round_r=5), cowl, **FELT)
        face = s.ellipse(hx, hy + 30, r - 14, r * 0.62) * s.halfplane(0, hy + 8, 400, hy + 8)
        hood = s.ellipse(hx, hy - 2, r + 8, r * 0.98) * (1 - face)
        s.fill(hood, cowl, sigma=12, **FELT)
        s.stitches([(hx, hy - r - 4), (hx, hy - 30)], light(cowl, 0.35), width=1.5, dash=4, gap=3)
        for sx in (-1, 1):  # the mask's eye holes, so the button eyes show
            s.fill(s.ellipse(hx + sx * 26, hy - 2, 15, 12), "#f6cfa8", puff=0.4, shadow=0.12, **FELT)

    def bat(g):
        x, y = g["cx"], g["by"] - 18
        s.fill(s.ellipse(x, y, 34, 20), gold, puff=0.6, **FELT)
        wing = path(((x - 28, y), (x - 18, y - 12), (x - 8, y - 6), (x, y - 12)), ((x, y - 12), (x + 8, y - 6), (x + 18, y - 12), (x + 28, y)),
                    ((x + 28, y), (x + 16, y + 2), (x + 10, y + 12), (x, y + 6)), ((x, y + 6), (x - 10, y + 12), (x - 16, y + 2), (x - 28, y)))
        s.fill(s.poly(wing, round_r=1.2), cowl, puff=0.4, shadow=0.05, noise=0.6)

    kid(s, suit, skin="#f6cfa8", cape=cowl, boots=cowl, gloves=cowl, belt=gold, arm_pose=("down", "hip"),
            helmet=helm, emblem=bat, plush=True, body="pear")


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
            arm_pose=("down", "up"), emblem=emb, cape_flare=1.0, plush=True, body="bean")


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
        mask=bolt, arm_pose=("hip", "up"), emblem=emb, after_head=zap, plush=True, body="tall")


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
        before_head=shield, plush=True, body="round")
