"""Space Station."""

import math

from common import EYE, MOUTH, bear, kid, sprite
from plush import arc_pts, dark, light, path, rot_pts, star_pts

CHROME = ["#3b4256", "#7d8aa6", "#c6d0e4", "#f2f6ff", "#ffffff"]


def glass_dome(s, cx, cy, rx, ry, tint="#a8e4ff", cut=None):
    m = s.ellipse(cx, cy, rx, ry)
    if cut is not None:
        m = m * cut
    s.flat(m, tint, 0.28, noise=0)
    s.soft(s.ellipse(cx - rx * 0.42, cy - ry * 0.45, rx * 0.28, ry * 0.16, ang=-0.6), "#ffffff", rx * 0.06, 0.8)
    s.soft(s.ellipse(cx + rx * 0.5, cy + ry * 0.35, rx * 0.1, ry * 0.06, ang=-0.6), "#ffffff", rx * 0.04, 0.5)
    s.flat(s.stroke(arc_pts(cx, cy, rx - 2, ry - 2, 0, 2 * math.pi, 80), 3.0) * (cut if cut is not None else 1), "#e8f7ff", 0.6, noise=0)


@sprite("astro_bear")
def s_astro_bear(s):
    suit = "#f3f4f8"
    fur = "#c98d55"
    cx = 150
    # backpack peeking out
    s.fill(s.rrect(cx - 90, 180, cx + 90, 280, 24), "#b8c0d6")
    g = bear(s, suit, belly=False, face=False, ears=False, stitch="#b9c0d0")
    by, hy = g["by"], g["hy"]
    # chest panel with buttons and an orange patch
    s.fill(s.rrect(cx - 34, by - 30, cx + 34, by + 12, 8), "#5a6f9e", puff=0.5)
    for k, cc in enumerate(("#ff5a5a", "#ffd43b", "#4cd97b")):
        s.fill(s.circle(cx - 18 + k * 18, by - 10, 6), cc, specular=0.4)
    s.fill(s.ellipse(cx + 50, by + 34, 14, 10), "#ff9a3c", puff=0.5)
    s.stitches([(cx - 60, by + 40), (cx + 30, by + 40)], "#b9c0d0", width=1.6, dash=5, gap=4)
    # the bear's head inside a glass helmet
    s.fill(s.ellipse(cx, hy + 64, 74, 16), "#8e9bb8", ramp=CHROME)
    for sx in (-1, 1):
        s.fill(s.circle(cx + sx * 54, hy - 46, 20), fur)
        s.fill(s.circle(cx + sx * 54, hy - 44, 11), "#f0c9a0", puff=0.5, shadow=0.1)
    s.fill(s.ellipse(cx, hy + 4, 64, 56), fur)
    s.fill(s.ellipse(cx, hy + 26, 26, 19), "#f1d2ad", puff=0.7)
    s.fill(s.ellipse(cx, hy + 18, 9, 7), "#3b2430", puff=1.2, specular=0.4)
    s.smile(cx, hy + 32, 16, MOUTH, 2.4, 0.4)
    s.button_eye(cx - 24, hy - 2, 8)
    s.button_eye(cx + 24, hy - 2, 8)
    s.blush(cx - 40, hy + 20, 9, 5.5)
    s.blush(cx + 40, hy + 20, 9, 5.5)
    glass_dome(s, cx, hy - 2, 90, 86)
    # antenna on the helmet
    s.fill(s.limb([(cx + 50, hy - 72), (cx + 64, hy - 104)], 6, 5), "#9aa4ba", ramp=CHROME)
    s.fill(s.circle(cx + 66, hy - 108, 9), "#ff5a7a", specular=0.5)


@sprite("ufo", w=340)
def s_ufo(s):
    cx = 170
    # landing legs
    for sx in (-1, 1):
        s.fill(s.limb([(cx + sx * 60, 250), (cx + sx * 96, 312)], 12, 10), "#8e97b0", ramp=CHROME)
        s.fill(s.ellipse(cx + sx * 98, 318, 22, 10), "#7d87a0", ramp=CHROME)
    # glass dome with a tiny antenna
    s.fill(s.limb([(cx, 110), (cx, 70)], 6, 5), "#9aa4ba", ramp=CHROME)
    s.fill(s.circle(cx, 66, 10), "#ffe14a", specular=0.5, emissive=0.3)
    dome = s.ellipse(cx, 180, 84, 78) * (1 - s.halfplane(0, 186, 400, 186))
    s.fill(dome, "#9fdcff", puff=0.8, specular=0.5, shine=20)
    s.soft(s.ellipse(cx - 36, 140, 22, 12, ang=-0.6), "#ffffff", 4, 0.7)
    # saucer with lights and a face
    saucer = s.ellipse(cx, 218, 162, 54)
    s.fill(saucer, "#b39cf0", sigma=26, specular=0.25, shine=12)
    s.fill(s.ellipse(cx, 250, 120, 22) * saucer, dark("#b39cf0", 0.2), puff=0.4, shadow=0.0)
    s.stitches(arc_pts(cx, 216, 146, 42, 0.05 * math.pi, 0.95 * math.pi, 40), light("#b39cf0", 0.4), width=1.6, dash=5, gap=4)
    for k, cc in enumerate(("#ff6b8b", "#ffd43b", "#5ee3a1", "#6bc8ff", "#ff6b8b")):
        a = math.pi * (0.12 + 0.19 * k)
        x, y = cx - 150 * math.cos(a), 226 + 30 * math.sin(a) - 6
        if k == 2:
            continue
        s.fill(s.circle(x, y, 10), cc, specular=0.6, shine=16, emissive=0.3)
    s.button_eye(cx - 30, 210, 10)
    s.button_eye(cx + 30, 210, 10)
    s.smile(cx, 234, 30, MOUTH, 2.8, 0.4)
    s.blush(cx - 56, 232, 12, 6.5)
    s.blush(cx + 56, 232, 12, 6.5)


@sprite("rocket")
def s_rocket(s):
    cx = 150
    red, white = "#ef4b4b", "#f7f7fb"
    # soft felt flame
    s.fill(s.poly(path(((cx - 34, 280), (cx - 30, 310), (cx - 10, 330), (cx, 334)), ((cx, 334), (cx + 10, 330), (cx + 30, 310), (cx + 34, 280))), round_r=5), "#ffb43b")
    s.fill(s.poly(path(((cx - 18, 280), (cx - 16, 300), (cx - 6, 316), (cx, 318)), ((cx, 318), (cx + 6, 316), (cx + 16, 300), (cx + 18, 280))), round_r=4), "#fff07a")
    # fins
    for sx in (-1, 1):
        fin = path(((cx + sx * 50, 190), (cx + sx * 96, 220), (cx + sx * 108, 270), (cx + sx * 104, 312)),
                   ((cx + sx * 104, 312), (cx + sx * 80, 296), (cx + sx * 66, 290), (cx + sx * 48, 290)))
        s.fill(s.poly(fin, round_r=5), red)
    body = path(((cx, 20), (cx + 60, 60), (cx + 78, 160), (cx + 62, 286)), ((cx + 62, 286), (cx + 30, 296), (cx - 30, 296), (cx - 62, 286)),
                ((cx - 62, 286), (cx - 78, 160), (cx - 60, 60), (cx, 20)))
    bm = s.poly(body, round_r=4)
    s.fill(bm, white, sigma=30)
    s.fill(s.ellipse(cx, 34, 70, 48) * bm, red, puff=0.6, shadow=0.1)
    s.fill(s.rect(cx - 100, 246, cx + 100, 300) * bm, red, puff=0.5, shadow=0.1)
    s.fill(s.limb([(cx, 200), (cx, 296)], 14, 14), dark(red, 0.1), puff=0.5)
    s.stitches([(cx - 70, 244), (cx + 70, 244)], dark(white, 0.3), width=1.6, dash=5, gap=4, clip=bm)
    s.stitches(arc_pts(cx, 34, 62, 40, 0.1 * math.pi, 0.9 * math.pi, 20), dark(red, 0.3), width=1.6, dash=5, gap=4, clip=bm)
    # porthole with the face inside
    s.fill(s.circle(cx, 150, 50), "#9aa4ba", ramp=CHROME, specular=0.4)
    s.fill(s.circle(cx, 150, 40), "#79cfff", puff=0.7, specular=0.2)
    s.button_eye(cx - 15, 144, 8)
    s.button_eye(cx + 15, 144, 8)
    s.smile(cx, 162, 20, MOUTH, 2.6, 0.45)
    s.blush(cx - 26, 160, 7, 4.5)
    s.blush(cx + 26, 160, 7, 4.5)
    s.soft(s.ellipse(cx - 18, 126, 12, 6, ang=-0.6), "#ffffff", 2.5, 0.7)


@sprite("saturn", w=340)
def s_saturn(s):
    cx, cy = 170, 190
    ring_c = "#ffcf6a"
    ang = -0.3
    rx0, ry0 = cx - 200 * math.cos(ang), cy + 10 - 200 * math.sin(ang)
    rx1, ry1 = cx + 200 * math.cos(ang), cy + 10 + 200 * math.sin(ang)
    outer = s.ellipse(cx, cy + 10, 150, 42, ang=ang)
    inner = s.ellipse(cx, cy + 10, 108, 23, ang=ang)
    ring = s.rounden(outer * (1 - inner), 2)
    front = s.halfplane(rx0, ry0, rx1, ry1)
    s.fill(ring * (1 - front), dark(ring_c, 0.15), puff=0.5)
    planet = s.circle(cx, cy, 104)
    s.fill(planet, "#f59a5b", grad=("#ffb36b", "#e9785a"), sigma=36)
    for k, (y, h) in enumerate(((118, 9), (250, 12))):
        s.fill(s.ellipse(cx, y, 130, h, ang=ang) * planet, "#ffd08a" if k == 0 else "#e5664e", puff=0.3, shadow=0.05)
    s.fill(ring * front, ring_c, puff=0.5, specular=0.2)
    s.stitches(rot_pts(arc_pts(cx, cy + 10, 128, 32, 0.04 * math.pi, 0.96 * math.pi, 40), ang, cx, cy + 10), "#fff2c0",
               width=1.6, dash=5, gap=4)
    s.button_eye(cx - 32, cy - 28, 11)
    s.button_eye(cx + 32, cy - 36, 11)
    s.smile(cx + 2, cy - 8, 28, MOUTH, 2.8, 0.45)
    s.blush(cx - 56, cy - 8, 12, 7)
    s.blush(cx + 58, cy - 18, 12, 7)


@sprite("alien")
def s_alien(s):
    skin = "#8be36a"

    def antennae(g):
        pass

    cx = 150
    for sx in (-1, 1):
        s.fill(s.limb([(cx + sx * 30, 70), (cx + sx * 50, 30), (cx + sx * 66, 12)], 8, 7), skin)
        s.fill(s.circle(cx + sx * 68, 10, 13), "#ff7ad1", specular=0.5, emissive=0.2)
    g = kid(s, "#8a5cf0", skin=skin, boots="#5d3bb8", gloves=skin, face=False, head_r=84, belt="#ffd43b",
            emblem=lambda g: s.fill(s.poly(star_pts(g["cx"], g["by"] - 16, 18, 8), round_r=2), "#ffd43b", puff=0.7))
    hx, hy = g["hx"], g["hy"]
    for sx in (-1, 1):
        s.fill(s.ellipse(hx + sx * 32, hy - 2, 22, 28, ang=sx * 0.35), "#1d1a2e", specular=0.5, shine=20)
        s.flat(s.ellipse(hx + sx * 32 - 7, hy - 12, 7, 9, ang=sx * 0.35), "#ffffff", 0.95, noise=0)
        s.flat(s.circle(hx + sx * 32 + 7, hy + 10, 3), "#ffffff", 0.8, noise=0)
        s.blush(hx + sx * 58, hy + 26, 11, 6)
    s.smile(hx, hy + 36, 24, MOUTH, 2.8, 0.45)
    s.stitches(arc_pts(hx, hy, 70, 64, 1.2 * math.pi, 1.8 * math.pi, 24), dark(skin, 0.3), width=1.6, dash=5, gap=4)


@sprite("moon")
def s_moon(s):
    c = "#ffe79a"
    cx, cy = 150, 190
    outer = s.circle(cx, cy, 140)
    bite = s.circle(cx + 84, cy - 40, 118)
    m = s.rounden(outer * (1 - bite), 6)
    s.fill(m, c, sigma=30)
    for x, y, r in ((cx - 90, cy + 40, 14), (cx - 40, cy + 100, 10), (cx - 100, cy - 40, 8)):
        s.fill(s.circle(x, y, r) * m, dark(c, 0.08), puff=-0.6, shadow=0.0)
    s.stitches(arc_pts(cx, cy, 124, 124, 0.35 * math.pi, 1.45 * math.pi, 40), dark(c, 0.3), width=1.6, dash=5, gap=4)
    # sleepy face on the inner edge
    s.sleepy_eye(cx - 44, cy + 20, 12, EYE, 3.4)
    s.smile(cx - 14, cy + 62, 26, MOUTH, 2.8, 0.45)
    s.blush(cx - 62, cy + 54, 13, 7)
    # nightcap flopping over the top horn
    cap = path(((cx - 70, 70), (cx - 40, 20), (cx + 40, 10), (cx + 96, 40)), ((cx + 96, 40), (cx + 60, 50), (cx + 20, 60), (cx - 8, 94)))
    s.fill(s.poly(cap, round_r=6), "#5b7be8")
    for x, y in ((cx - 30, 50), (cx + 20, 34), (cx + 56, 40)):
        s.fill(s.poly(star_pts(x, y, 8, 3.5), round_r=1), "#fff3a8", puff=0.5, shadow=0.0)
    s.fill(s.limb([(cx - 76, 74), (cx - 2, 98)], 20, 20), "#f6f2ff")
    s.fill(s.circle(cx + 100, 46, 16), "#f6f2ff", noise=1.6)
