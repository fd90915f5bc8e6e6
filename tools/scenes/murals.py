"""Themed back-wall murals and floor textures of the claw machines.

A mural is 1000 x 320 view units: its middle 640 units become the back wall,
its outer 180 on each side are warped onto the side walls. A floor texture is
900 x 400 units, warped onto the floor trapezoid.
"""
import math

from PIL import ImageFilter

from draw import Pic, dark, light, mix, rand

MW, MH = 1000, 320
FW, FH = 900, 400


def _sky(p, top, bottom, steps=48):
    for i in range(steps):
        t0, t1 = i / steps, (i + 1) / steps
        p.rect(0, MH * t0, MW, MH * t1 + 1, mix(top, bottom, t0))


def _stars(p, r, n, y1=MH, col=(1, 1, 1), big=0.0):
    for _ in range(n):
        x, y = r.uniform(0, MW), r.uniform(0, y1)
        s = r.uniform(0.6, 1.6)
        a = r.uniform(0.3, 0.9)
        p.circle(x, y, s, col + (a,))
        if big and r.random() < big:
            p.star(x, y, s * 4, col + (a * 0.8,), points=4, inner=0.25)


def _hills(p, r, base, amp, col, waves=3, phase=0.0):
    pts = [(0, MH)]
    for i in range(101):
        x = MW * i / 100
        y = base - amp * (0.6 * math.sin(x / MW * math.pi * waves + phase) + 0.4 * math.sin(x / MW * math.pi * waves * 2.3 + phase * 2))
        pts.append((x, y))
    pts.append((MW, MH))
    p.poly(pts, col)


def _pine(p, x, y, h, col, snow=None):
    for k in range(3):
        w = h * (0.42 - 0.1 * k)
        top = y - h * (0.45 + 0.28 * k)
        bot = y - h * 0.28 * k
        p.poly([(x, top), (x + w, bot), (x - w, bot)], col)
        if snow:
            p.poly([(x, top), (x + w * 0.45, top + (bot - top) * 0.45), (x - w * 0.45, top + (bot - top) * 0.45)], snow)
    p.rect(x - h * 0.05, y, x + h * 0.05, y + h * 0.12, dark(col, 0.4))


def _bulbs_arc(p, r, y, sag, cols, n=26):
    pts = [(MW * i / n, y + sag * math.sin(math.pi * ((i * 4 / n) % 1))) for i in range(n + 1)]
    p.line(pts, (0.1, 0.15, 0.1), 2)
    for i, (x, yy) in enumerate(pts):
        c = cols[i % len(cols)]
        p.circle(x, yy + 6, 9, c + (0.25,))
        p.ellipse(x, yy + 6, 4, 5.5, c)


def mural_classic(seed):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, (0.28, 0.07, 0.38), (0.55, 0.16, 0.5))
    # soft wallpaper of hearts and stars
    for j in range(7):
        for i in range(22):
            x = i * 48 + (24 if j % 2 else 0)
            y = 20 + j * 46
            if (i + j) % 2:
                p.heart(x, y, 10, (1, 0.6, 0.85, 0.16))
            else:
                p.star(x, y, 9, (1, 0.9, 0.6, 0.16))
    # vertical stripes on the side sections
    for i in range(0, 180, 30):
        p.rect(i, 0, i + 14, MH, (1, 0.55, 0.85, 0.16))
        p.rect(MW - i - 14, 0, MW - i, MH, (1, 0.55, 0.85, 0.16))
    for side in (90, MW - 90):  # a neon star on each side wall
        p.star(side, 120, 34, (1, 0.85, 0.4, 0.55))
        p.star(side, 120, 22, (0.4, 0.1, 0.38, 0.8))
        p.heart(side, 230, 26, (1, 0.45, 0.75, 0.5))
    # big neon heart and two stars
    g = Pic(MW, MH)
    cx, cy = 500, 150
    pts = []
    for k in range(80):
        t = 2 * math.pi * k / 80
        pts.append((cx + 16 * math.sin(t) ** 3 * 6.2, cy - (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)) * 6.2))
    g.line(pts + [pts[0]], (1, 0.45, 0.8), 9)
    g.star(300, 110, 40, (1, 0.9, 0.5))
    g.star(700, 110, 40, (1, 0.9, 0.5))
    g.star(300, 110, 28, (0.45, 0.12, 0.4))
    g.star(700, 110, 28, (0.45, 0.12, 0.4))
    glow = g.blurred(14)
    p.comp(glow)
    p.comp(glow)
    p.comp(g.img)
    inner = Pic(MW, MH)
    inner.line(pts + [pts[0]], (1, 0.92, 0.97), 3)
    p.comp(inner.img)
    # confetti dots
    for _ in range(60):
        c = r.choice([(1, 0.8, 0.3), (0.4, 0.9, 1), (1, 0.5, 0.8), (0.6, 1, 0.6)])
        p.circle(r.uniform(0, MW), r.uniform(0, MH), r.uniform(1.5, 3.5), c + (0.35,))
    return p.out()


def mural_holiday(seed):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, (0.05, 0.08, 0.25), (0.22, 0.28, 0.55))
    _stars(p, r, 120, MH * 0.7)
    p.circle(760, 70, 60, (1, 0.97, 0.85, 0.12))
    p.circle(760, 70, 36, (1, 0.97, 0.85))
    p.circle(775, 62, 31, (0.88, 0.86, 0.78, 0.5))
    _hills(p, r, 250, 40, (0.55, 0.62, 0.85), 2, 0.5)
    for x in (90, 160, 250, 420, 610, 860, 930):
        _pine(p, x, 255 + r.uniform(-15, 10), r.uniform(90, 140), (0.1, 0.35, 0.28), (0.9, 0.95, 1))
    # a cottage with warm windows
    p.rect(470, 200, 560, 265, (0.45, 0.22, 0.18))
    p.poly([(460, 205), (515, 160), (570, 205)], (0.92, 0.96, 1))
    p.rect(485, 220, 505, 240, (1, 0.82, 0.4))
    p.rect(525, 220, 545, 240, (1, 0.82, 0.4))
    p.circle(495, 230, 22, (1, 0.8, 0.4, 0.2))
    p.circle(535, 230, 22, (1, 0.8, 0.4, 0.2))
    _hills(p, r, 290, 20, (0.82, 0.88, 1.0), 3, 1.7)
    _bulbs_arc(p, r, 6, 26, [(1, 0.25, 0.25), (0.3, 1, 0.4), (1, 0.85, 0.25), (0.35, 0.6, 1)])
    for _ in range(140):
        x, y = r.uniform(0, MW), r.uniform(0, MH)
        p.circle(x, y, r.uniform(1, 2.6), (1, 1, 1, r.uniform(0.4, 0.9)))
    return p.out()


def mural_dino(seed):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, (0.95, 0.55, 0.35), (1.0, 0.82, 0.5))
    p.circle(250, 120, 80, (1, 0.95, 0.7, 0.25))
    p.circle(250, 120, 46, (1, 0.95, 0.7))
    # volcano with a smoke plume
    p.poly([(520, 260), (640, 95), (690, 95), (820, 260)], (0.5, 0.3, 0.32))
    p.poly([(640, 95), (690, 95), (700, 125), (630, 125)], (1, 0.45, 0.2))
    for k in range(6):
        p.circle(665 + k * 14 + r.uniform(-6, 6), 80 - k * 16, 18 + k * 5, (0.75, 0.65, 0.7, 0.5))
    _hills(p, r, 240, 30, (0.55, 0.45, 0.5), 3)
    # long-neck dino and a flying one
    d = (0.32, 0.45, 0.3)
    p.ellipse(380, 230, 60, 28, d)
    p.line([(420, 220), (455, 170), (470, 140)], d, 16)
    p.ellipse(478, 136, 16, 10, d)
    p.line([(325, 235), (270, 250), (240, 262)], d, 12)
    for x in (345, 365, 400, 420):
        p.rect(x - 7, 245, x + 7, 275, d)
    for (x, y, s) in ((450, 70, 1.0), (540, 105, 0.7), (880, 150, 0.8)):
        c = (0.45, 0.3, 0.35)
        p.poly([(x - 36 * s, y - 10 * s), (x - 12 * s, y - 2 * s), (x, y - 6 * s), (x + 12 * s, y - 2 * s),
                (x + 36 * s, y - 10 * s), (x + 14 * s, y + 6 * s), (x, y + 9 * s), (x - 14 * s, y + 6 * s)], c)
        p.poly([(x - 2 * s, y - 5 * s), (x + 14 * s, y - 12 * s), (x + 4 * s, y - 2 * s)], c)
    _hills(p, r, 280, 18, (0.35, 0.55, 0.3), 4, 2)
    # palms and ferns framing the sides
    for x, h in ((70, 220), (150, 170), (880, 210), (950, 180)):
        p.line([(x, MH), (x + 10, MH - h * 0.5), (x + 25, MH - h)], (0.42, 0.28, 0.18), 12)
        tx, ty = x + 25, MH - h
        for a in range(8):
            ang = math.pi + math.pi * a / 7.0
            _frond(p, tx, ty, ang, 85, (0.2, 0.5 + 0.05 * (a % 2), 0.22))
        p.circle(tx, ty + 6, 8, (0.5, 0.32, 0.2))
    for _ in range(22):
        x = r.uniform(0, MW)
        for a in range(5):
            ang = -math.pi / 2 + (a - 2) * 0.45
            p.line([(x, MH), (x + 40 * math.cos(ang), MH + 50 * math.sin(ang))], (0.18, 0.45 + r.uniform(0, 0.1), 0.2), 6)
    return p.out()


def _frond(p, x, y, ang, ln, col):
    """A drooping palm leaf: a tapered, curved blade with a lighter rib."""
    left, right, rib = [], [], []
    for i in range(13):
        f = i / 12
        a = ang + 0.9 * f * f * (1 if math.cos(ang) > 0 else -1) * 0.6
        px = x + ln * f * math.cos(ang)
        py = y + ln * f * math.sin(ang) + 38 * f * f
        w = 11 * math.sin(math.pi * min(1.0, f * 1.15))
        nx, ny = -math.sin(a), math.cos(a)
        left.append((px + nx * w, py + ny * w))
        right.append((px - nx * w, py - ny * w))
        rib.append((px, py))
    p.poly(left + right[::-1], col)
    p.line(rib, light(col, 0.3), 1.5)


def mural_ocean(seed):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, (0.1, 0.55, 0.8), (0.05, 0.22, 0.45))
    for k in range(7):
        x = 120 + k * 130 + r.uniform(-30, 30)
        p.poly([(x - 18, 0), (x + 18, 0), (x + 90, MH), (x - 30, MH)], (0.8, 1, 1, 0.07))
    # far whale
    p.ellipse(640, 110, 120, 36, (0.1, 0.3, 0.5, 0.6))
    p.poly([(750, 105), (800, 75), (795, 140)], (0.1, 0.3, 0.5, 0.6))
    # fish schools
    for _ in range(5):
        cx, cy = r.uniform(100, 900), r.uniform(40, 180)
        for _ in range(7):
            x, y = cx + r.uniform(-40, 40), cy + r.uniform(-18, 18)
            c = (1, 0.7, 0.35, 0.7)
            p.ellipse(x, y, 10, 5, c)
            p.poly([(x + 8, y), (x + 16, y - 5), (x + 16, y + 5)], c)
    _hills(p, r, 280, 12, (0.75, 0.65, 0.45), 3)
    # seaweed and corals
    for _ in range(16):
        x = r.uniform(0, MW)
        h = r.uniform(80, 200)
        pts = [(x + 10 * math.sin(t / 3.0), MH - t * h / 12) for t in range(13)]
        p.line(pts, (0.15, 0.6 + r.uniform(0, 0.2), 0.35), 8)
    for _ in range(9):
        x = r.uniform(0, MW)
        c = r.choice([(1, 0.45, 0.55), (1, 0.6, 0.3), (0.85, 0.4, 0.9)])
        for k in range(5):
            p.line([(x, MH), (x + (k - 2) * 14, MH - 50 - r.uniform(0, 30))], c, 7)
            p.circle(x + (k - 2) * 14, MH - 60, 6, c)
    for _ in range(70):
        x, y = r.uniform(0, MW), r.uniform(0, MH)
        s = r.uniform(2, 7)
        p.circle(x, y, s, None, (0.85, 1, 1, 0.45), 1.2)
    return p.out()


def mural_space(seed):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, (0.04, 0.03, 0.14), (0.15, 0.08, 0.3))
    _stars(p, r, 260, MH, big=0.05)
    # nebula glow
    neb = Pic(MW, MH)
    for _ in range(14):
        neb.circle(r.uniform(250, 750), r.uniform(60, 260), r.uniform(40, 90), (0.6, 0.35, 1, 0.18))
    p.comp(neb.blurred(30))
    # ringed planet, a moon and a small rocket
    ring = [(620 + 150 * math.cos(math.pi * k / 40), 150 + 24 * math.sin(math.pi * k / 40)) for k in range(41)]
    p.line([(x, 2 * 150 - y) for x, y in ring], (1, 0.8, 0.55, 0.7), 6)
    p.circle(620, 150, 70, (0.95, 0.55, 0.4))
    p.ellipse(600, 130, 50, 40, (1, 0.7, 0.5, 0.5))
    p.ellipse(640, 175, 40, 14, (0.8, 0.4, 0.35, 0.6))
    p.line(ring, (1, 0.85, 0.6), 6)
    p.circle(380, 90, 28, (0.6, 0.8, 1))
    p.circle(372, 84, 8, (0.45, 0.65, 0.9))
    p.circle(390, 100, 5, (0.45, 0.65, 0.9))
    x, y = 776, 110
    p.poly([(x, y - 30), (x + 12, y), (x + 12, y + 26), (x - 12, y + 26), (x - 12, y)], (0.95, 0.95, 1))
    p.circle(x, y + 2, 5, (0.4, 0.8, 1))
    p.poly([(x - 12, y + 14), (x - 22, y + 30), (x - 12, y + 26)], (1, 0.35, 0.4))
    p.poly([(x + 12, y + 14), (x + 22, y + 30), (x + 12, y + 26)], (1, 0.35, 0.4))
    p.poly([(x - 7, y + 26), (x, y + 48), (x + 7, y + 26)], (1, 0.75, 0.3))
    # station panels on the sides
    for side in (0, MW - 180):
        p.rect(side, 0, side + 180, MH, (0.22, 0.24, 0.32))
        for j in range(4):
            for i in range(2):
                x0, y0 = side + 12 + i * 84, 12 + j * 76
                p.rrect(x0, y0, x0 + 74, y0 + 66, 6, (0.3, 0.32, 0.42), (0.15, 0.16, 0.22), 2)
                p.circle(x0 + 8, y0 + 8, 2, (0.5, 0.52, 0.6))
                p.circle(x0 + 66, y0 + 58, 2, (0.5, 0.52, 0.6))
        p.circle(side + 90, 160, 48, (0.05, 0.04, 0.15), (0.55, 0.58, 0.7), 6)
        _stars_in(p, r, side + 90, 160, 44)
    return p.out()


def _stars_in(p, r, cx, cy, rad):
    for _ in range(18):
        a, d = r.uniform(0, 6.28), rad * math.sqrt(r.random())
        p.circle(cx + d * math.cos(a), cy + d * math.sin(a), r.uniform(0.6, 1.4), (1, 1, 1, 0.8))


def _skyline(p, r, base, col, win=None, n=22, hmin=60, hmax=170):
    x = 0
    while x < MW:
        w = r.uniform(35, 80)
        h = r.uniform(hmin, hmax)
        p.rect(x, base - h, x + w, MH, col)
        if r.random() < 0.3:
            p.rect(x + w * 0.4, base - h - 20, x + w * 0.5, base - h, col)
        if win:
            for wy in range(int(base - h + 10), MH - 10, 18):
                for wx in range(int(x + 6), int(x + w - 10), 14):
                    if r.random() < 0.45:
                        p.rect(wx, wy, wx + 7, wy + 9, win)
        x += w + r.uniform(2, 10)


def _burst(p, cx, cy, r0, r1, n, col, rot=0.0):
    pts = []
    for i in range(n * 2):
        rr = r1 if i % 2 == 0 else r0
        a = rot + math.pi * i / n
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    p.poly(pts, col)


def mural_heroes(seed):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, (0.12, 0.2, 0.55), (0.95, 0.55, 0.45))
    for a in (-0.5, -0.2, 0.25, 0.55):
        x0 = 500 + a * 600
        p.poly([(x0 - 10, MH), (x0 + 10, MH), (x0 + 260 * math.sin(a) + 60, 0), (x0 + 260 * math.sin(a) - 60, 0)], (1, 1, 0.8, 0.1))
    for cx, cy, cs in ((200, 70, 40), (780, 60, 50), (520, 40, 30)):
        for k in range(4):
            p.circle(cx + k * cs * 0.7, cy + (k % 2) * 8, cs * 0.6, (1, 1, 1, 0.35))
    _burst(p, 320, 120, 30, 60, 12, (1, 0.85, 0.2, 0.55), 0.2)
    _burst(p, 320, 120, 18, 34, 12, (1, 0.4, 0.3, 0.6), 0.2)
    _burst(p, 700, 150, 24, 48, 10, (0.35, 0.8, 1, 0.55))
    _skyline(p, r, 240, (0.1, 0.12, 0.3), (1, 0.9, 0.5, 0.7))
    _skyline(p, r, 290, (0.06, 0.07, 0.2), (1, 0.85, 0.4, 0.8), hmin=40, hmax=100)
    for _ in range(40):
        p.star(r.uniform(0, MW), r.uniform(0, 140), r.uniform(2, 5), (1, 1, 0.8, 0.6))
    return p.out()


def _moon(p, x, y, rad, col, glow):
    for k in range(5):
        p.circle(x, y, rad * (1.9 - 0.18 * k), glow + (0.06,))
    p.circle(x, y, rad, col)
    p.circle(x - rad * 0.3, y - rad * 0.2, rad * 0.18, dark(col, 0.08))
    p.circle(x + rad * 0.35, y + rad * 0.25, rad * 0.12, dark(col, 0.08))


def _bare_tree(p, x, y, h, col, r):
    def branch(x0, y0, ang, ln, w, depth):
        x1, y1 = x0 + ln * math.cos(ang), y0 + ln * math.sin(ang)
        p.line([(x0, y0), (x1, y1)], col, w)
        if depth:
            branch(x1, y1, ang - r.uniform(0.3, 0.6), ln * 0.7, w * 0.65, depth - 1)
            branch(x1, y1, ang + r.uniform(0.3, 0.6), ln * 0.7, w * 0.65, depth - 1)

    branch(x, y, -math.pi / 2, h * 0.4, h * 0.08, 4)


def _bat(p, x, y, s, col):
    pts = [(x, y), (x - s * 0.3, y - s * 0.3), (x - s, y - s * 0.35), (x - s * 0.8, y), (x - s * 0.55, y - s * 0.05),
           (x - s * 0.35, y + s * 0.2), (x, y + s * 0.1), (x + s * 0.35, y + s * 0.2), (x + s * 0.55, y - s * 0.05),
           (x + s * 0.8, y), (x + s, y - s * 0.35), (x + s * 0.3, y - s * 0.3)]
    p.poly(pts, col)


def _pumpkin(p, x, y, s, face=(1, 0.9, 0.3)):
    for k in (-1, 1, 0):
        p.ellipse(x + k * s * 0.35, y, s * 0.55, s * 0.8 * 0.9, (0.95, 0.5 + 0.05 * k, 0.1))
    p.rect(x - s * 0.08, y - s * 0.9, x + s * 0.08, y - s * 0.6, (0.3, 0.45, 0.15))
    p.poly([(x - s * 0.4, y - s * 0.15), (x - s * 0.15, y - s * 0.15), (x - s * 0.28, y - s * 0.38)], face)
    p.poly([(x + s * 0.4, y - s * 0.15), (x + s * 0.15, y - s * 0.15), (x + s * 0.28, y - s * 0.38)], face)
    p.ellipse(x, y + s * 0.25, s * 0.35, s * 0.14, face)


def _house(p, x, y, col, win):
    p.rect(x, y - 90, x + 110, y, col)
    p.poly([(x - 12, y - 88), (x + 55, y - 150), (x + 122, y - 88)], col)
    p.rect(x + 70, y - 170, x + 95, y - 110, col)
    p.poly([(x + 64, y - 168), (x + 82, y - 200), (x + 101, y - 168)], col)
    for wx, wy in ((x + 18, y - 70), (x + 68, y - 70), (x + 43, y - 125), (x + 77, y - 150)):
        p.rect(wx, wy, wx + 18, wy + 22, win)
        p.circle(wx + 9, wy + 11, 20, win[:3] + (0.18,))


def mural_spooky(seed, moon_col=(1, 0.95, 0.75), glow=(1, 0.9, 0.6), sky=((0.12, 0.03, 0.25), (0.42, 0.18, 0.55)),
                 hill=(0.09, 0.03, 0.15), win=(1, 0.75, 0.25), bat=(0.08, 0.02, 0.12), firefly=None):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, sky[0], sky[1])
    _stars(p, r, 90, MH * 0.6)
    _moon(p, 640, 100, 62, moon_col, glow)
    for k in range(4):
        p.ellipse(r.uniform(100, 900), r.uniform(100, 200), r.uniform(80, 160), 14, light(sky[1], 0.3) + (0.25,))
    _hills(p, r, 250, 30, dark(hill, -0.6) if False else mix(hill, sky[1], 0.35), 2, 1.2)
    _house(p, 380, 262, hill, win)
    _bare_tree(p, 150, 300, 220, hill, r)
    _bare_tree(p, 860, 300, 200, hill, r)
    _hills(p, r, 285, 14, hill, 3, 0.3)
    for x in (560, 600, 700, 760):
        p.rrect(x, 262, x + 26, 300, 12, mix(hill, (0.4, 0.4, 0.5), 0.5))
    if firefly is None:
        _pumpkin(p, 300, 295, 22)
        _pumpkin(p, 650, 300, 18)
        _pumpkin(p, 820, 298, 20)
    for (x, y, s) in ((250, 60, 22), (330, 95, 16), (820, 70, 20), (760, 40, 14), (480, 50, 12)):
        _bat(p, x, y, s, bat)
    if firefly:
        for _ in range(50):
            x, y = r.uniform(0, MW), r.uniform(120, MH)
            p.circle(x, y, 6, firefly + (0.2,))
            p.circle(x, y, 2, firefly)
    return p.out()


def mural_galaxy(seed, tint=(0.3, 0.5, 1.0), tint2=(1.0, 0.3, 0.35), super_=False):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, (0.02, 0.02, 0.08), mix((0.05, 0.03, 0.15), tint, 0.25))
    neb = Pic(MW, MH)
    for _ in range(20):
        c = tint if r.random() < 0.6 else tint2
        neb.circle(r.uniform(0, MW), r.uniform(0, MH), r.uniform(40, 110), c + (0.16,))
    p.comp(neb.blurred(36))
    _stars(p, r, 300, MH, big=0.06)
    if super_:
        # a glowing spiral galaxy
        g = Pic(MW, MH)
        for arm in range(2):
            pts = []
            for k in range(90):
                t = k / 90 * 3.2 * math.pi
                rad = 6 + k * 1.6
                pts.append((520 + rad * math.cos(t + arm * math.pi), 140 + 0.45 * rad * math.sin(t + arm * math.pi)))
            g.line(pts, tint + (0.8,), 10)
        g.ellipse(520, 140, 30, 16, (1, 0.9, 1))
        p.comp(g.blurred(10))
        p.comp(g.blurred(3))
        # a glowing ringed planet and small glowing moons
        gp = Pic(MW, MH)
        gp.circle(300, 105, 40, light(tint2, 0.2) + (0.9,))
        gp.ellipse(300, 105, 74, 12, None, light(tint, 0.4), 4)
        gp.circle(740, 90, 16, light(tint2, 0.4))
        gp.circle(690, 250, 10, light(tint, 0.5))
        p.comp(gp.blurred(8))
        p.comp(gp.img)
        for (x, y, s) in ((250, 220, 34), (790, 210, 40)):
            c = light(tint, 0.3)
            p.poly([(x, y - s * 1.4), (x + s * 0.6, y), (x, y + s * 0.8), (x - s * 0.6, y)], c + (0.9,))
            p.poly([(x, y - s * 1.4), (x + s * 0.6, y), (x, y)], light(c, 0.5) + (0.9,))
    else:
        p.circle(760, 120, 64, (0.35, 0.55, 0.9))
        p.ellipse(745, 100, 44, 30, (0.55, 0.75, 1, 0.5))
        p.circle(760, 120, 64, None, (0.7, 0.9, 1, 0.5), 3)
        p.circle(250, 80, 22, (0.85, 0.6, 0.45))
        p.circle(300, 110, 12, (0.7, 0.7, 0.75))
        # distant friendly starships
        for (x, y, s, c) in ((430, 170, 1.0, (0.8, 0.85, 0.95)), (560, 90, 0.6, (0.8, 0.85, 0.95))):
            p.poly([(x - 40 * s, y + 10 * s), (x + 40 * s, y), (x - 40 * s, y - 10 * s), (x - 28 * s, y)], c)
            p.circle(x - 46 * s, y, 5 * s, (0.5, 0.8, 1))
    g = Pic(MW, MH)
    for _ in range(7):
        x, y = r.uniform(50, 950), r.uniform(30, 280)
        c = tint2 if r.random() < 0.5 else tint
        g.line([(x, y), (x + 70, y - 22)], c, 4)
    p.comp(g.blurred(4))
    p.comp(g.img)
    # hangar struts on the sides
    for side in (0, MW - 180):
        for j in range(5):
            y = 30 + j * 62
            p.rect(side, y, side + 180, y + 8, (0.25, 0.27, 0.35, 0.9))
        p.rect(side + (150 if side == 0 else 20), 0, side + (165 if side == 0 else 35), MH, (0.3, 0.32, 0.4))
        for j in range(6):
            p.circle(side + 90, 40 + j * 50, 4, tint + (0.9,))
    return p.out()


def mural_heroes_super(seed):
    r = rand(seed)
    p = Pic(MW, MH)
    _sky(p, (0.55, 0.32, 0.05), (1.0, 0.8, 0.35))
    for k in range(24):
        a = k / 24 * 2 * math.pi
        p.poly([(500, 150), (500 + 900 * math.cos(a), 150 + 900 * math.sin(a)),
                (500 + 900 * math.cos(a + 0.12), 150 + 900 * math.sin(a + 0.12))], (1, 0.95, 0.6, 0.14))
    p.circle(500, 150, 70, (1, 0.95, 0.7, 0.5))
    _burst(p, 500, 150, 40, 70, 5, (1, 0.97, 0.75, 0.95), -math.pi / 2)
    _burst(p, 500, 150, 28, 50, 5, (1, 0.82, 0.3), -math.pi / 2)
    _skyline(p, r, 245, (0.5, 0.3, 0.08), (1, 0.95, 0.6, 0.8))
    _skyline(p, r, 292, (0.35, 0.2, 0.05), (1, 0.9, 0.5, 0.9), hmin=40, hmax=100)
    for _ in range(50):
        p.star(r.uniform(0, MW), r.uniform(0, 200), r.uniform(2, 6), (1, 1, 0.85, 0.75), points=4, inner=0.3)
    return p.out()


def mural_spooky_super(seed):
    return mural_spooky(seed, moon_col=(0.85, 1, 0.8), glow=(0.55, 1, 0.5), sky=((0.02, 0.08, 0.1), (0.12, 0.3, 0.3)),
                        hill=(0.02, 0.07, 0.08), win=(0.6, 1, 0.5), bat=(0.02, 0.06, 0.06), firefly=(0.6, 1, 0.45))


def mural_galaxy_super(seed):
    return mural_galaxy(seed, tint=(0.75, 0.4, 1.0), tint2=(0.45, 1.0, 1.0), super_=True)


# ---------------------------------------------------------------- floors

def floor_tex(kind, c1, c2, seed):
    r = rand(seed)
    p = Pic(FW, FH, ss=1)
    p.rect(0, 0, FW, FH, c1)
    if kind == "plush":  # soft carpet with faint hearts
        for j in range(9):
            for i in range(14):
                x, y = i * 66 + (33 if j % 2 else 0), 22 + j * 46
                p.heart(x, y, 9, c2 + (0.5,))
    elif kind == "snow":
        for _ in range(900):
            p.circle(r.uniform(0, FW), r.uniform(0, FH), r.uniform(1, 3), c2 + (r.uniform(0.2, 0.6),))
        for _ in range(40):
            p.star(r.uniform(0, FW), r.uniform(0, FH), 5, (1, 1, 1, 0.6), points=4, inner=0.25)
    elif kind == "sand":
        for _ in range(1500):
            p.circle(r.uniform(0, FW), r.uniform(0, FH), r.uniform(0.8, 2), c2 + (r.uniform(0.2, 0.5),))
        for _ in range(40):
            p.ellipse(r.uniform(0, FW), r.uniform(0, FH), r.uniform(6, 14), r.uniform(4, 8), dark(c1, 0.2) + (0.5,))
    elif kind == "plates":
        for j in range(0, FH, 80):
            for i in range(0, FW, 100):
                p.rect(i + 2, j + 2, i + 98, j + 78, c2)
                for (a, b) in ((i + 10, j + 10), (i + 90, j + 10), (i + 10, j + 70), (i + 90, j + 70)):
                    p.circle(a, b, 2.5, light(c2, 0.25))
    elif kind == "stars":
        for j in range(8):
            for i in range(12):
                p.star(i * 78 + (39 if j % 2 else 0), 25 + j * 52, 10, c2 + (0.55,))
    elif kind == "tiles":
        for j in range(0, FH, 60):
            off = 45 if (j // 60) % 2 else 0
            for i in range(-90, FW, 90):
                p.rrect(i + off + 3, j + 3, i + off + 87, j + 57, 6, mix(c1, c2, r.uniform(0.3, 0.9)))
    elif kind == "grid":
        for i in range(0, FW + 1, 60):
            p.rect(i - 1, 0, i + 2, FH, c2)
        for j in range(0, FH + 1, 50):
            p.rect(0, j - 1, FW, j + 2, c2)
    elif kind == "checker":
        for j in range(0, FH, 50):
            for i in range(0, FW, 60):
                if (i // 60 + j // 50) % 2:
                    p.rect(i, j, i + 60, j + 50, c2)
    elif kind == "hex":
        s = 34
        for j in range(-1, int(FH / (s * 1.5)) + 2):
            for i in range(-1, int(FW / (s * 1.732)) + 2):
                cx = i * s * 1.732 + (s * 0.866 if j % 2 else 0)
                cy = j * s * 1.5
                pts = [(cx + (s - 3) * math.cos(math.pi / 3 * k + math.pi / 6), cy + (s - 3) * math.sin(math.pi / 3 * k + math.pi / 6)) for k in range(6)]
                p.poly(pts, c2)
    img = p.out()
    return img.filter(ImageFilter.GaussianBlur(0.8))
