"""Ocean Friends."""

import math

from common import MOUTH, sprite
from plush import arc_pts, dark, light, path, rot_pts


def flukes(s, x, y, c, ang=0.0, size=1.0):
    p = path(((0, 0), (20, -18), (44, -40), (62, -36)), ((62, -36), (50, -14), (40, 0), (44, 6)),
             ((44, 6), (56, 20), (58, 40), (50, 50)), ((50, 50), (30, 36), (12, 20), (0, 10)))
    p = [(x + px * size, y + py * size) for px, py in p]
    s.fill(s.poly(rot_pts(p, ang, x, y), round_r=4), c)


@sprite("narwhal", w=340)
def s_narwhal(s):
    c, belly = "#a3b4ff", "#eef1ff"
    # spiral horn pointing up and forward
    horn = [(208, 140), (246, 62), (262, 30)]
    s.fill(s.limb(horn, 30, 6), "#ffe9a8", specular=0.2)
    for k in range(5):
        t = 0.15 + k * 0.16
        x = 208 + (262 - 208) * t
        y = 140 + (30 - 140) * t
        w = 15 * (1 - t) + 3
        s.flat(s.stroke([(x - w, y + 2), (x + w * 0.9, y - 8)], 2.0), "#d9b760", 0.9)
    flukes(s, 70, 196, c, ang=-2.3, size=1.25)
    body = path(((70, 236), (60, 170), (120, 120), (190, 122)), ((190, 122), (260, 124), (296, 176), (292, 240)),
                ((292, 240), (288, 300), (240, 326), (180, 326)), ((180, 326), (120, 326), (84, 292), (70, 236)))
    bm = s.poly(body, round_r=3)
    s.fill(bm, c, sigma=36)
    s.fill(s.ellipse(200, 290, 86, 44) * bm, belly, puff=0.4, shadow=0.08)
    s.stitches(path(((96, 180), (140, 140), (210, 134), (262, 168))), dark(c, 0.3), width=1.6, dash=5, gap=4)
    for x, y, r in ((118, 186, 8), (146, 164, 6), (104, 220, 5), (170, 150, 4)):
        s.flat(s.circle(x, y, r), dark(c, 0.12), 0.9)
    s.fill(s.ellipse(170, 266, 32, 16, ang=0.6), dark(c, 0.06))
    s.button_eye(214, 222, 9.5)
    s.button_eye(264, 218, 9)
    s.blush(196, 246, 11, 6.5)
    s.blush(282, 242, 9, 6)
    s.smile(240, 248, 30, MOUTH, 2.6, 0.35)


@sprite("shark", w=340)
def s_shark(s):
    c, belly = "#8ea2bb", "#f6f8fc"
    # tail fin up at the back, tall dorsal fin
    tail = path(((90, 236), (60, 200), (34, 150), (28, 120)), ((28, 120), (60, 150), (84, 180), (98, 196)),
                ((98, 196), (74, 240), (50, 290), (44, 316)), ((44, 316), (80, 290), (100, 262), (112, 250)))
    s.fill(s.poly(tail, round_r=5), dark(c, 0.04))
    s.fill(s.poly(path(((140, 160), (150, 110), (170, 72), (186, 60)), ((186, 60), (196, 100), (206, 136), (220, 160))), round_r=5), c)
    body = path(((90, 230), (110, 170), (200, 146), (250, 160)), ((250, 160), (300, 176), (330, 214), (332, 236)),
                ((332, 236), (320, 286), (260, 318), (200, 318)), ((200, 318), (140, 318), (96, 280), (90, 230)))
    bm = s.poly(body, round_r=3)
    s.fill(bm, c, sigma=34)
    bl = path(((150, 270), (200, 246), (290, 244), (330, 236)), ((330, 236), (318, 290), (260, 318), (200, 318)), ((200, 318), (160, 316), (140, 300), (150, 270)))
    s.fill(s.poly(bl, round_r=3) * bm, belly, puff=0.4, shadow=0.1)
    # big friendly grin with soft rounded teeth
    mouth = path(((232, 262), (260, 284), (300, 282), (322, 256)), ((322, 256), (296, 268), (262, 270), (232, 262)))
    s.fill(s.poly(mouth, round_r=1), "#7a2838", puff=0.3, shadow=0.0)
    for k in range(5):
        x = 246 + k * 15
        y = 266 + (0 if k in (0, 4) else 3)
        s.fill(s.poly([(x - 5, y - 1), (x + 5, y - 1), (x, y + 7)], round_r=1.5), "#ffffff", puff=0.3, shadow=0.05)
    s.fill(s.limb([(196, 286), (170, 316), (150, 326)], 30, 14), dark(c, 0.08))
    for k in range(3):
        x = 206 + k * 9
        s.flat(s.stroke([(x, 214), (x - 3, 234)], 2.0), dark(c, 0.3), 0.8)
    s.stitches(path(((110, 200), (160, 160), (240, 156), (300, 184))), dark(c, 0.32), width=1.6, dash=5, gap=4)
    s.button_eye(254, 214, 9.5)
    s.button_eye(298, 210, 9)
    s.blush(236, 240, 10, 6)
    s.blush(322, 232, 8, 5.5)


@sprite("whale", w=340)
def s_whale(s):
    c, belly = "#4f86de", "#d9e9ff"
    flukes(s, 272, 200, c, ang=-1.25, size=1.25)
    body = path(((40, 230), (40, 150), (120, 110), (190, 112)), ((190, 112), (270, 116), (300, 180), (296, 240)),
                ((296, 240), (292, 300), (240, 328), (170, 328)), ((170, 328), (90, 328), (40, 300), (40, 230)))
    bm = s.poly(body, round_r=3)
    s.fill(bm, c, sigma=40)
    bl = path(((40, 250), (80, 260), (180, 270), (286, 262)), ((286, 262), (270, 310), (220, 328), (170, 328)), ((170, 328), (90, 328), (46, 300), (40, 250)))
    blm = s.poly(bl, round_r=3) * bm
    s.fill(blm, belly, puff=0.4, shadow=0.1)
    for k in range(4):
        y = 282 + k * 11
        s.stitches([(70 + k * 10, y), (270 - k * 18, y - 4)], dark(belly, 0.3), width=1.5, dash=5, gap=3, clip=blm)
    # water spout
    for a, ln in ((-0.5, 46), (0.0, 56), (0.5, 46)):
        s.fill(s.limb([(150, 110), (150 + math.sin(a) * ln * 0.6, 110 - ln * 0.8), (150 + math.sin(a) * ln, 110 - ln * 0.9)], 14, 10), "#bfe6ff")
    for x, y in ((122, 58), (178, 58), (150, 42)):
        s.fill(s.circle(x, y, 10), "#d8f1ff")
    s.fill(s.ellipse(150, 112, 16, 6), dark(c, 0.35), puff=0.3)
    s.fill(s.ellipse(170, 262, 34, 16, ang=0.5), dark(c, 0.08))
    s.button_eye(80, 200, 10)
    s.button_eye(130, 204, 9.5)
    s.smile(104, 228, 40, MOUTH, 2.8, 0.3)
    s.blush(62, 226, 11, 6.5)
    s.blush(154, 228, 11, 6.5)
    s.stitches(path(((70, 160), (120, 130), (200, 128), (260, 150))), dark(c, 0.3), width=1.6, dash=5, gap=4)


@sprite("turtle", w=340)
def s_turtle(s):
    skin, shell, patch = "#a7d77c", "#3f9a58", "#82c96c"
    cx = 160
    for x, y, a in ((cx - 92, 300, -0.5), (cx + 70, 304, 0.5), (cx - 56, 318, -0.2), (cx + 36, 320, 0.2)):
        s.fill(s.ellipse(x, y, 34, 18, ang=a), skin)
    s.fill(s.limb([(cx - 110, 270), (cx - 136, 284)], 22, 10), skin)
    # head raised on its neck, to the right
    s.fill(s.limb([(cx + 60, 250), (cx + 96, 180)], 54, 48), skin)
    hx, hy = cx + 110, 150
    s.fill(s.ellipse(hx, hy, 52, 46), skin)
    s.button_eye(hx - 16, hy - 8, 9.5)
    s.button_eye(hx + 22, hy - 10, 9)
    s.smile(hx + 4, hy + 16, 30, MOUTH, 2.6, 0.4)
    s.blush(hx - 32, hy + 14, 9, 5.5)
    s.blush(hx + 38, hy + 10, 8, 5)
    # domed shell with stitched hexagon patches
    dome = s.ellipse(cx - 14, 290, 116, 150) * (1 - s.halfplane(0, 288, 400, 288))
    s.fill(s.rrect(cx - 136, 264, cx + 108, 302, 18), light(shell, 0.15))
    s.fill(dome, shell, sigma=40)
    hexes = [(cx - 14, 186, 30), (cx - 66, 226, 26), (cx + 38, 226, 26), (cx - 14, 250, 22), (cx - 86, 268, 16), (cx + 58, 268, 16), (cx - 14, 156, 16)]
    for x, y, r in hexes:
        pts = [(x + r * math.cos(math.pi / 6 + k * math.pi / 3), y + r * math.sin(math.pi / 6 + k * math.pi / 3)) for k in range(6)]
        s.fill(s.poly(pts, round_r=4) * dome, patch, puff=0.6, shadow=0.1)
        s.stitches(pts + [pts[0]], light(patch, 0.4), width=1.4, dash=4, gap=3, clip=dome)
    s.stitches([(cx - 132, 284), (cx + 104, 284)], dark(shell, 0.3), width=1.6, dash=5, gap=4)


@sprite("crab", w=340)
def s_crab(s):
    c = "#f0584a"
    cx = 170
    # legs along the sides
    for sx in (-1, 1):
        for k in range(3):
            y = 268 + k * 16
            s.fill(s.limb([(cx + sx * 70, y - 10), (cx + sx * (110 + k * 4), y - 4), (cx + sx * (128 + k * 2), y + 22)], 16, 10), dark(c, 0.08))
    # arms up to two big claws
    for sx in (-1, 1):
        s.fill(s.limb([(cx + sx * 70, 230), (cx + sx * 112, 190), (cx + sx * 124, 140)], 24, 20), c)
        px, py = cx + sx * 126, 108
        claw = s.ellipse(px, py, 40, 46, ang=sx * 0.3)
        notch = s.poly([(px + sx * 4, py + 6), (px - sx * 8, py - 60), (px + sx * 40, py - 40)], round_r=4)
        m = s.rounden(claw * (1 - notch), 3)
        s.fill(m, c, sigma=14)
        s.stitches(arc_pts(px, py, 30, 36, 0.3 * math.pi, 0.85 * math.pi if sx < 0 else 0.7 * math.pi, 16) if sx < 0 else
                   arc_pts(px, py, 30, 36, 0.15 * math.pi, 0.7 * math.pi, 16), light(c, 0.35), width=1.4, dash=4, gap=3)
    # eye stalks
    for sx in (-1, 1):
        s.fill(s.limb([(cx + sx * 26, 210), (cx + sx * 34, 166)], 14, 12), c)
        s.fill(s.circle(cx + sx * 36, 156, 20), "#fffaf4")
        s.button_eye(cx + sx * 36, 158, 11)
    s.fill(s.ellipse(cx, 262, 96, 66), c, sigma=32)
    s.stitches(arc_pts(cx, 262, 80, 50, 1.1 * math.pi, 1.9 * math.pi, 30), light(c, 0.35), width=1.6, dash=5, gap=4)
    for x, y in ((cx - 50, 238), (cx + 54, 240), (cx, 226)):
        s.flat(s.circle(x, y, 5), light(c, 0.3), 0.8)
    s.smile(cx, 272, 40, MOUTH, 3.0, 0.45, open_mouth=True)
    s.blush(cx - 56, 276, 13, 7, "#ffb0c0")
    s.blush(cx + 56, 276, 13, 7, "#ffb0c0")


@sprite("jellyfish")
def s_jellyfish(s):
    c1, c2 = "#ffb0e0", "#b99cff"
    cx = 150
    # wavy tentacles down to the floor
    for k, x0 in enumerate((-66, -40, -14, 14, 40, 66)):
        pts = [(cx + x0 + 10 * math.sin(t * 0.45 + k), 170 + t * 10) for t in range(0, 16)]
        s.fill(s.limb(pts, 16, 10), c2 if k % 2 else "#ff9ccf", puff=0.8)
    for x0 in (-28, 28):
        pts = [(cx + x0 + 16 * math.sin(t * 0.3), 180 + t * 9) for t in range(14)]
        s.fill(s.limb(pts, 26, 16), "#ffd6ef", puff=0.8)
    bell = path(((cx - 110, 180), (cx - 118, 80), (cx - 60, 30), (cx, 30)), ((cx, 30), (cx + 60, 30), (cx + 118, 80), (cx + 110, 180)))
    hem = []
    for i in range(61):
        t = i / 60
        hem.append((cx + 110 - 220 * t, 180 + 10 * abs(math.sin(t * 5 * math.pi))))
    m = s.poly(bell + hem, round_r=4)
    s.fill(m, c1, grad=(c1, c2), sigma=38, specular=0.25, shine=14)
    s.soft(s.ellipse(cx - 50, 72, 26, 14, ang=-0.6), "#ffffff", 6, 0.6)
    s.stitches(arc_pts(cx, 186, 96, 130, 1.12 * math.pi, 1.88 * math.pi, 30), "#fff0fa", width=1.6, dash=5, gap=4)
    for x, y in ((cx - 70, 130), (cx + 76, 120), (cx + 40, 66)):
        s.flat(s.circle(x, y, 5), "#fff0fa", 0.8)
    s.button_eye(cx - 30, 124, 11)
    s.button_eye(cx + 30, 124, 11)
    s.blush(cx - 54, 148, 12, 7)
    s.blush(cx + 54, 148, 12, 7)
    s.smile(cx, 148, 26, MOUTH, 2.8, 0.45)
