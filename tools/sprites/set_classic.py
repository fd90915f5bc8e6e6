"""Tavvin's Classic machine."""

import math

from common import EYE, MOUTH, bear, dino, sprite
from plush import arc_pts, dark, light, path, star_pts


@sprite("dino")
def s_dino(s):
    dino(s, "#5cc46a", "#f4e49a", "#ff9f43")


@sprite("bear")
def s_bear(s):
    bear(s, "#b9804f", muzzle="#f1d2ad", inner="#e8b98d", belly="#e7c093", bow="#e8384f")


@sprite("jack", w=320)
def s_jack(s):
    cx, ground = 150, 330
    cloak = "#3a2d5c"
    d = 34  # the figure sits this much lower than the scythe's top
    # felt scythe: stick behind the cloak, blade curving over the hood
    s.fill(s.limb([(240, 322), (246, 40)], 13, 13), "#a0703f", puff=0.7)
    blade = path(((250, 36), (210, -4), (130, 0), (88, 44)), ((88, 44), (130, 24), (196, 24), (246, 62)))
    s.fill(s.poly(blade, round_r=3), "#cdd6e8", specular=0.35, shine=16, puff=0.7)
    s.stitches(path(((236, 36), (200, 14), (140, 14), (104, 36))), "#8a94aa", width=1.4, dash=4, gap=3)
    # bell-shaped cloak with wavy hem
    body = path(((cx - 40, 110 + d), (cx - 70, 170 + d), (cx - 104, 270), (cx - 108, ground - 14)))
    hem = []
    for i in range(49):
        t = i / 48
        hem.append((cx - 108 + 216 * t, ground - 10 - 10 * math.cos(t * 4 * 2 * math.pi)))
    body2 = path(((cx + 108, ground - 14), (cx + 104, 270), (cx + 70, 170 + d), (cx + 40, 110 + d)))
    s.fill(s.poly(body + hem + body2, round_r=6), cloak)
    s.stitches([(cx, 210 + d), (cx, ground - 26)], light(cloak, 0.35), width=1.6, dash=5, gap=4)
    # mitten hands holding the stick
    s.fill(s.limb([(cx + 50, 214 + d * 0.5), (cx + 80, 226 + d * 0.5)], 30, 28), cloak)
    s.fill(s.ellipse(240, 228 + d * 0.5, 15, 17), "#f3efe6")
    s.fill(s.limb([(cx - 50, 214 + d * 0.5), (cx - 68, 250 + d * 0.5)], 30, 28), cloak)
    s.fill(s.ellipse(cx - 70, 256 + d * 0.5, 14, 16), "#f3efe6")
    # hood and face
    hood = path(((cx, 22 + d), (cx - 70, 22 + d), (cx - 96, 100 + d), (cx - 84, 178 + d)),
                ((cx - 84, 178 + d), (cx - 40, 196 + d), (cx + 40, 196 + d), (cx + 84, 178 + d)),
                ((cx + 84, 178 + d), (cx + 96, 100 + d), (cx + 70, 22 + d), (cx, 22 + d)))
    s.fill(s.poly(hood, round_r=4), cloak)
    fy = 112 + d
    s.fill(s.ellipse(cx, fy, 68, 70), "#1c1430", puff=0.3, shadow=0.0)
    s.fill(s.ellipse(cx, fy + 4, 58, 60), "#f7f3ea", puff=1.0)
    s.stitches(arc_pts(cx, fy, 80, 80, 1.12 * math.pi, 1.88 * math.pi, 30), light(cloak, 0.35), width=1.6, dash=5, gap=4)
    # friendly skull face: big dark eye patches with sparkles, tiny nose, stitched grin
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 24, fy - 4, 17, 19), "#2a2038", puff=0.8, specular=0.3, shine=20)
        s.flat(s.circle(cx + sx * 24 - 5, fy - 11, 6), "#ffffff", 0.95, noise=0)
        s.flat(s.circle(cx + sx * 24 + 6, fy + 3, 2.5), "#ffffff", 0.8, noise=0)
        s.blush(cx + sx * 42, fy + 24, 9, 5.5)
    s.fill(s.poly([(cx - 5, fy + 22), (cx + 5, fy + 22), (cx, fy + 14)], round_r=1.5), "#4a3a55", puff=0.3)
    s.smile(cx, fy + 34, 38, MOUTH, 2.6, 0.25)
    for t in (-12, -4, 4, 12):
        s.flat(s.stroke([(cx + t, fy + 34), (cx + t, fy + 41)], 1.8), MOUTH)


@sprite("dolphin")
def s_dolphin(s):
    c, belly = "#5aa9e6", "#dff1ff"
    # tail flukes on the floor
    fl = path(((150, 300), (110, 290), (74, 300), (60, 326)), ((60, 326), (100, 332), (130, 322), (150, 312)),
              ((150, 312), (170, 322), (200, 332), (240, 326)), ((240, 326), (226, 300), (190, 290), (150, 300)))
    s.fill(s.poly(fl, round_r=4), c)
    # arched body rising to the head at the top right
    body = path(((120, 310), (70, 230), (80, 120), (140, 70)),
                ((140, 70), (170, 48), (214, 48), (236, 74)),
                ((236, 74), (262, 80), (280, 96), (282, 110)),
                ((282, 110), (262, 116), (240, 114), (228, 118)),
                ((228, 118), (212, 170), (196, 250), (180, 310)))
    # dorsal fin on the back
    s.fill(s.poly(path(((96, 140), (66, 112), (58, 96), (60, 80)), ((60, 80), (94, 96), (112, 108), (124, 120))), round_r=4), c)
    s.fill(s.poly(body, round_r=3), c)
    s.fill(s.poly(path(((212, 130), (200, 190), (186, 250), (172, 300)), ((172, 300), (150, 270), (150, 180), (168, 130)),
                       ((168, 130), (180, 118), (200, 116), (212, 130))), round_r=4), belly, puff=0.5, shadow=0.12)
    # flippers
    s.fill(s.limb([(124, 200), (92, 226), (78, 240)], 30, 16), dark(c, 0.05))
    s.fill(s.limb([(196, 200), (226, 222), (238, 236)], 28, 14), dark(c, 0.05))
    s.stitches(path(((118, 300), (84, 230), (92, 130), (146, 80))), dark(c, 0.35), width=1.6, dash=5, gap=4)
    s.button_eye(214, 86, 8)
    s.smile(252, 108, 34, MOUTH, 2.6, 0.22)
    s.blush(228, 110, 9, 5)
    s.flat(s.circle(186, 62, 3.5), dark(c, 0.45), 0.8)


@sprite("octopus")
def s_octopus(s):
    c = "#b76bd6"
    under = light(c, 0.45)
    # eight curly tentacles
    specs = [(-1, 0.0), (-1, 1), (-1, 2), (-1, 3), (1, 0.0), (1, 1), (1, 2), (1, 3)]
    for sx, k in sorted(specs, key=lambda q: -q[1]):
        x0 = 150 + sx * (14 + k * 14)
        out = sx * (14 + k * 12)
        pts = path(((x0, 220), (x0 + out * 0.4, 280), (x0 + out, 318), (x0 + out * 1.4, 298)))
        curl = arc_pts(x0 + out * 1.4 - sx * 0, 286, 12, 12, math.pi / 2 if sx > 0 else math.pi / 2, math.pi / 2 - sx * 3.6, 10)
        s.fill(s.limb(pts + curl, 34, 12), c if k % 2 == 0 else dark(c, 0.08))
        for t in (0.35, 0.6, 0.8):
            i = int(t * (len(pts) - 1))
            x, y = pts[i]
            s.flat(s.circle(x, y + 7, 4.2 - t * 1.5), under, 0.95)
    s.fill(s.ellipse(150, 150, 100, 108), c)
    s.fill(s.ellipse(150, 224, 80, 26) * s.ellipse(150, 150, 100, 108), dark(c, 0.12), puff=0.4, shadow=0.0)
    s.stitches(arc_pts(150, 150, 84, 92, 1.15 * math.pi, 1.85 * math.pi, 30), light(c, 0.4), width=1.6, dash=5, gap=4)
    for x, y, r in ((112, 84, 10), (192, 94, 7), (170, 66, 6)):
        s.fill(s.circle(x, y, r), light(c, 0.3), puff=0.6, shadow=0.05)
    s.button_eye(120, 150, 13)
    s.button_eye(180, 150, 13)
    s.blush(96, 184, 13, 8)
    s.blush(204, 184, 13, 8)
    s.smile(150, 178, 34, MOUTH, 2.8, 0.45)


@sprite("squishy")
def s_squishy(s):
    c = "#ffb3cf"
    s.fill(s.ellipse(150, 200, 128, 128), c, sigma=46)
    s.fill(s.ellipse(150, 262, 74, 58) * s.ellipse(150, 200, 128, 128), "#fff1d6", puff=0.6, shadow=0.1)
    s.seam_ellipse(150, 262, 66, 50, dark(c, 0.3), width=1.6, dash=5, gap=4)
    # tiny nub ears and arms
    for sx in (-1, 1):
        s.fill(s.ellipse(150 + sx * 66, 90, 24, 20, ang=sx * 0.5), c, shadow=0.0)
        s.fill(s.ellipse(150 + sx * 124, 232, 18, 24, ang=-sx * 0.3), dark(c, 0.03))
    s.fill(s.ellipse(150, 200, 128, 128) * s.halfplane(0, 118, 300, 118) * 0, c)
    # heart on the tummy
    h = []
    for i in range(64):
        t = 2 * math.pi * i / 64
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        h.append((150 + x * 1.3, 262 + y * 1.3))
    s.fill(s.poly(h), "#ff6f9c", puff=0.8)
    s.happy_eye(116, 180, 13, EYE, 4.2)
    s.happy_eye(184, 180, 13, EYE, 4.2)
    s.blush(92, 204, 16, 9)
    s.blush(208, 204, 16, 9)
    s.smile(150, 204, 22, MOUTH, 3.0, 0.5)


@sprite("bunny")
def s_bunny(s):
    fur, inner = "#f2eef8", "#ffb2cc"
    cx = 150
    for sx in (-1, 1):
        ang = sx * 0.16
        s.fill(s.ellipse(cx + sx * 34, 72, 26, 70, ang=ang), fur)
        s.fill(s.ellipse(cx + sx * 34, 78, 13, 52, ang=ang), inner, puff=0.5, shadow=0.1)
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 42, 306, 36, 24), fur)
        s.fill(s.ellipse(cx + sx * 44, 310, 18, 12), inner, puff=0.5, shadow=0.1)
    s.fill(s.ellipse(cx, 250, 72, 70), fur)
    s.fill(s.ellipse(cx, 262, 42, 42), "#ffffff", puff=0.5, shadow=0.1)
    # carrot hugged in front
    car = path(((cx - 6, 228), (cx + 20, 250), (cx + 40, 290), (cx + 46, 306)), ((cx + 46, 306), (cx + 26, 296), (cx - 2, 262), (cx - 18, 238)))
    for a in (-0.5, 0.0, 0.5):
        lx, ly = cx - 14, 226
        s.fill(s.ellipse(lx + math.sin(a) * 14, ly - 14, 7, 16, ang=a), "#56b95f", puff=0.6)
    s.fill(s.poly(car, round_r=4), "#ff9338")
    for t in (0.3, 0.55, 0.75):
        y = 238 + t * 60
        x = cx - 8 + t * 50
        s.flat(s.stroke([(x - 8, y + 4), (x + 4, y - 4)], 1.6), dark("#ff9338", 0.3), 0.8)
    for sx in (-1, 1):
        s.fill(s.limb([(cx + sx * 56, 210), (cx + sx * 44, 248), (cx + sx * 14, 258)], 28, 26), fur)
    s.fill(s.ellipse(cx, 140, 78, 70), fur)
    s.stitches(arc_pts(cx, 140, 62, 54, 1.15 * math.pi, 1.85 * math.pi, 30), "#c9bfd6", width=1.6, dash=5, gap=4)
    s.button_eye(cx - 28, 134, 10)
    s.button_eye(cx + 28, 134, 10)
    s.fill(s.poly([(cx - 8, 154), (cx + 8, 154), (cx, 163)], round_r=2.5), "#ff7aa5", puff=0.8)
    s.smile(cx - 8, 168, 16, MOUTH, 2.4, 0.4)
    s.smile(cx + 8, 168, 16, MOUTH, 2.4, 0.4)
    for sx in (-1, 1):
        s.blush(cx + sx * 48, 164, 12, 7)
        for k in (-1, 1):
            s.flat(s.stroke([(cx + sx * 30, 160 + k * 3), (cx + sx * 58, 156 + k * 7)], 1.3), "#b9aec8", 0.8)


@sprite("star")
def s_star(s):
    c = "#ffd23f"
    pts = star_pts(150, 186, 150, 70, 5)
    m = s.poly(pts, round_r=14)
    s.fill(m, c, sigma=30)
    inner = star_pts(150, 190, 124, 58, 5)
    s.stitches(inner + [inner[0]], dark(c, 0.35), width=1.8, dash=6, gap=4, clip=s.poly(star_pts(150, 186, 140, 64, 5), round_r=14))
    s.button_eye(124, 176, 11)
    s.button_eye(176, 176, 11)
    s.blush(104, 204, 13, 8)
    s.blush(196, 204, 13, 8)
    s.smile(150, 204, 30, MOUTH, 3.0, 0.45, open_mouth=True)
