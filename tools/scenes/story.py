"""The intro story, as scenes that draw one picture for a moment in time.

exterior: the arcade glowing at night; interior: its claw machines lighting
up; closeup: the claw diving and winning a bear; hug: the bear hugged; wide:
the arcade all lit (the calm picture the menu sits on). The videos and the
still frames are both cut from these scenes.
"""
import functools
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import props
from cabinet import THEMES, floor_xy
from draw import H, W, Pic, dark, from_f, glow_of, light, mix, over, radial, rand, screen_add, to_f, vgrad, vignette

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ROW = ["holiday", "dino", "classic", "ocean", "space"]
# a few of each row machine's stuffies (sprite names), to fill their glass
ROW_STUFFIES = {
    "holiday": ["santa_dino", "reindeer", "snowman", "polar_bear", "gingerbread", "penguin"],
    "dino": ["trex", "dino_egg", "triceratops", "stego", "brachio", "ptero"],
    "classic": ["dino", "jack", "bear", "dolphin", "octopus", "squishy", "bunny", "star"],
    "ocean": ["narwhal", "shark", "whale", "turtle", "crab", "jellyfish"],
    "space": ["astro_bear", "ufo", "rocket", "saturn", "alien", "moon"],
}


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def camera(img, zoom=1.0, cx=640, cy=360):
    """Zooms the picture about view point (cx, cy), keeping the view filled."""
    if abs(zoom - 1) < 1e-4:
        return img
    hw, hh = W / 2 / zoom, H / 2 / zoom
    cx = min(max(cx, hw), W - hw)
    cy = min(max(cy, hh), H - hh)
    return img.transform((W, H), Image.EXTENT, (cx - hw, cy - hh, cx + hw, cy + hh), Image.BICUBIC)


def blend(a, b, k):
    return Image.blend(a.convert("RGB"), b.convert("RGB"), max(0.0, min(1.0, k)))


# ---------------------------------------------------------------- exterior

@functools.lru_cache(maxsize=2)
def _exterior_static():
    r = rand(5)
    sky = vgrad(W, H, [(0, (0.04, 0.03, 0.16)), (0.55, (0.2, 0.1, 0.38)), (1, (0.3, 0.14, 0.42))])
    p = Pic()
    # moon and distant town
    for k in range(5):
        p.circle(1120, 110, 70 - k * 8, (1, 0.95, 0.8, 0.05))
    p.circle(1120, 110, 38, (1, 0.97, 0.86))
    p.circle(1134, 100, 33, (0.93, 0.9, 0.8, 0.4))
    x = -10
    while x < W:
        w, h = r.uniform(50, 110), r.uniform(80, 220)
        p.rect(x, 560 - h, x + w, 600, (0.1, 0.06, 0.2))
        for wy in range(int(560 - h + 12), 560, 22):
            for wx in range(int(x + 8), int(x + w - 10), 16):
                if r.random() < 0.25:
                    p.rect(wx, wy, wx + 7, wy + 10, (1, 0.85, 0.5, 0.5))
        x += w + 4
    # the street, the pavement and the building
    p.rect(0, 600, W, H, (0.1, 0.07, 0.16))
    p.rect(0, 600, W, 618, (0.26, 0.2, 0.32))
    for i in range(8):
        p.rect(60 + i * 170, 672, 150 + i * 170, 680, (0.9, 0.85, 0.5, 0.35))
    p.rect(250, 210, 1030, 606, (0.28, 0.1, 0.34))
    for j in range(20):
        for i in range(20):
            if (i + j) % 3 == 0:
                p.rect(254 + i * 39 + (19 if j % 2 else 0), 214 + j * 20, 288 + i * 39 + (19 if j % 2 else 0), 230 + j * 20,
                       (0.32, 0.12, 0.38))
    p.rect(236, 196, 1044, 218, (0.4, 0.16, 0.46))
    # two shop windows and a door
    for x0 in (300, 740):
        p.rrect(x0, 300, x0 + 240, 520, 16, (0.06, 0.02, 0.1))
    p.rrect(575, 330, 705, 606, 14, (0.08, 0.03, 0.12))
    return sky, p.out()


def exterior(t, sign=1.0):
    """The arcade at night; `sign` 0..1 lights the marquee, windows and door."""
    sky, static = _exterior_static()
    r = rand(9)
    out = sky.copy()
    st = Pic()
    for i in range(140):
        x, y = r.uniform(0, W), r.uniform(0, 380)
        a = 0.35 + 0.35 * math.sin(t * 3 + i * 1.7)
        st.circle(x, y, r.uniform(0.7, 1.7), (1, 1, 1, max(0.05, a)))
    out = over(out, to_f(st.out()))
    out = over(out, to_f(static))
    p = Pic()
    g = Pic()
    # window glows: machines seen through the glass
    glass = []
    for wi, x0 in enumerate((300, 740)):
        g.rrect(x0 + 10, 310, x0 + 230, 510, 14, (0.8, 0.4, 0.9, 0.35 * sign))
        for k in range(3):
            theme = ROW[(wi * 3 + k) % 5]
            glass.append((theme, _machine(p, g, x0 + 18 + k * 72, 350, 62, theme, sign, t)))
        p.rrect(x0, 300, x0 + 240, 520, 16, None, (0.5, 0.3, 0.55), 6)
        p.rect(x0 + 4, 500, x0 + 236, 516, (0.2, 0.08, 0.24))
    # the door with warm light
    p.rrect(585, 340, 695, 606, 10, mix((0.1, 0.05, 0.12), (1, 0.8, 0.5), 0.75 * sign))
    for x0 in (593, 645):  # two glass panes lit from inside, a frame and handles
        for k in range(12):
            c = mix((0.12, 0.06, 0.14), mix((1, 0.9, 0.65), (1, 0.6, 0.75), k / 11), 0.85 * sign)
            p.rect(x0, 350 + k * 20, x0 + 42, 370 + k * 20, c)
        p.rrect(x0, 350, x0 + 42, 590, 6, None, (0.45, 0.22, 0.38), 4)
    p.rect(636, 340, 644, 606, (0.4, 0.2, 0.3))
    p.rect(628, 460, 632, 500, (0.85, 0.75, 0.5))
    p.rect(648, 460, 652, 500, (0.85, 0.75, 0.5))
    props.heart(p, 614, 400, 10, (1, 0.4, 0.6))
    props.heart(p, 666, 400, 10, (1, 0.4, 0.6))
    g.rrect(585, 340, 695, 606, 10, (1, 0.8, 0.45, sign))
    # marquee sign: a claw, a heart and stars, no words
    p.rrect(360, 60, 920, 190, 40, (0.18, 0.05, 0.24))
    p.rrect(360, 60, 920, 190, 40, None, (0.5, 0.25, 0.55), 4)
    neon = Pic()
    neon.rrect(378, 76, 902, 174, 30, None, (1, 0.4, 0.8), 5)
    neon.line([(520, 84), (520, 104)], (0.4, 0.95, 1), 5)
    neon.rrect(498, 102, 542, 122, 8, None, (0.4, 0.95, 1), 5)
    neon.line([(505, 122), (488, 148), (500, 164)], (0.4, 0.95, 1), 5)
    neon.line([(535, 122), (552, 148), (540, 164)], (0.4, 0.95, 1), 5)
    neon.heart(640, 128, 34, (1, 0.35, 0.6))
    neon.heart(640, 128, 22, (0.18, 0.05, 0.24))
    neon.star(760, 126, 34, (1, 0.85, 0.3))
    neon.star(760, 126, 22, (0.18, 0.05, 0.24))
    neon.star(840, 110, 16, (0.5, 1, 0.6))
    neon.star(440, 140, 16, (0.5, 1, 0.6))
    out = over(out, to_f(p.out()))
    for theme, rect in glass:
        _paste_glass(out, theme, 0.15 + 0.85 * sign, rect)
    if sign > 0:
        ng = to_f(glow_of(neon, 12))
        out = screen_add(out, ng, 1.4 * sign)
        nf = to_f(neon.out())
        nf[..., 3] *= sign
        out = over(out, nf)
        out = screen_add(out, to_f(glow_of(g, 26)), 0.55 * sign)
    # chasing bulbs round the sign
    b = Pic()
    bg = Pic()
    n = 40
    for i in range(n):
        u = i / n
        per = 2 * (560 + 130)
        d = u * per
        if d < 560:
            x, y = 360 + d, 52
        elif d < 690:
            x, y = 928, 52 + (d - 560) * (146 / 130)
        elif d < 1250:
            x, y = 920 - (d - 690), 198
        else:
            x, y = 352, 198 - (d - 1250) * (146 / 130)
        lit = sign > 0.5 and (i + int(t * 8)) % 3 != 0
        c = (1, 0.85, 0.4) if lit else (0.35, 0.25, 0.2)
        b.circle(x, y, 5, c)
        if lit:
            bg.circle(x, y, 8, c)
    out = over(out, to_f(b.out()))
    out = screen_add(out, to_f(glow_of(bg, 6)), 0.9)
    # light spilling onto the pavement
    out = screen_add(out, radial(W, H, 640, 640, 520, 90, (1, 0.6, 0.8), 0.35 * sign, 1.5))
    return from_f(vignette(out, 0.5)).convert("RGB")


# ---------------------------------------------------------------- interior

@functools.lru_cache(maxsize=8)
@functools.lru_cache(maxsize=16)
def _glass_img(theme, w, h):
    """What a row machine's glass shows: the middle of its background, cropped to the glass's
    proportions, with a few of its stuffies on the floor."""
    path = os.path.join(ROOT, THEMES[theme]["out"])
    cw = min(980.0, 640.0 * w / h)
    x0 = min(max(570 - cw / 2, 80), 1060 - cw)
    img = Image.open(path).convert("RGB").crop((int(x0), 60, int(x0 + cw), 700))
    p = Pic(w, h, ss=2)
    p.comp(img.resize((w * 2, h * 2), Image.LANCZOS).convert("RGBA"))
    r = rand(len(theme))
    names = ROW_STUFFIES.get(theme, list(props.PLUSH))
    sx, sy = w / cw, h / 640.0
    spots = [(0.36, 0.62), (0.52, 0.68), (0.66, 0.6), (0.42, 0.4), (0.6, 0.38), (0.36, 0.16), (0.54, 0.12), (0.68, 0.2)]
    spots.sort(key=lambda e: -e[1])
    for k, (fx, fz) in enumerate(spots):
        fx += r.uniform(-0.03, 0.03)
        x, y = floor_xy(fx, fz)
        props.plush(p, names[(k * 5 + 1) % len(names)], (x - x0) * sx, (y - 60) * sy + 4, 175 * sy * depth_scale(fz))
    return p.out().convert("RGB")


@functools.lru_cache(maxsize=2)
def _room_static():
    out = vgrad(W, H, [(0, (0.08, 0.03, 0.14)), (0.62, (0.2, 0.08, 0.3)), (0.63, (0.12, 0.05, 0.2)), (1, (0.2, 0.08, 0.3))])
    p = Pic()
    for i in range(0, W, 80):  # wall stripes
        p.rect(i, 0, i + 36, 440, (1, 0.4, 0.8, 0.04))
    r = rand(3)
    for _ in range(60):  # carpet pattern, in perspective
        x, y = r.uniform(-100, W + 100), r.uniform(460, H)
        s = (y - 420) / 300
        c = r.choice([(1, 0.4, 0.8), (0.3, 0.9, 1), (1, 0.85, 0.3), (0.6, 1, 0.5)])
        if r.random() < 0.5:
            p.star(x, y, 12 * s, c + (0.35,))
        else:
            p.ellipse(x, y, 14 * s, 6 * s, None, c + (0.35,), 2)
    # ceiling lamps
    for i in range(5):
        p.ellipse(160 + i * 240, 18, 60, 10, (1, 0.9, 0.8, 0.5))
    return over(out, to_f(p.out()))


def _machine(p, g, x, y, w, theme, lit, t):
    th = THEMES[theme]
    neon, body = th["neon"], th["body"]
    hgt = 2.3 * w
    lm = 0.25 + 0.75 * lit
    b = mix(dark(body, 0.7), body, lm)
    # marquee
    p.rrect(x, y, x + w, y + 0.3 * w, 0.1 * w, mix((0.08, 0.05, 0.1), light(neon, 0.2), lit))
    p.rrect(x + 0.08 * w, y + 0.07 * w, x + 0.92 * w, y + 0.23 * w, 0.06 * w, mix((0.05, 0.03, 0.06), dark(neon, 0.5), lit))
    if lit > 0.1:
        props.heart(p, x + 0.5 * w, y + 0.15 * w, 0.06 * w, mix((0.3, 0.2, 0.3), th["accent"], lit))
        props.heart(g, x + 0.5 * w, y + 0.15 * w, 0.07 * w, th["accent"] + (lit,))
        g.rrect(x, y, x + w, y + 0.3 * w, 0.1 * w, neon + (0.6 * lit,))
    # cabinet body
    p.rrect(x, y + 0.3 * w, x + w, y + hgt, 0.06 * w, b)
    # base with coin slot and prize door
    p.rrect(x + 0.12 * w, y + 1.55 * w, x + 0.88 * w, y + 2.15 * w, 0.05 * w, dark(b, 0.35))
    p.rrect(x + 0.2 * w, y + 1.75 * w, x + 0.55 * w, y + 2.05 * w, 0.04 * w, (0.05, 0.02, 0.06))
    p.rrect(x + 0.66 * w, y + 1.66 * w, x + 0.8 * w, y + 1.82 * w, 0.03 * w, mix((0.3, 0.25, 0.2), (1, 0.8, 0.3), lit))
    # bulbs down both sides
    for k in range(9):
        for sx in (x + 0.05 * w, x + 0.95 * w):
            yy = y + 0.38 * w + k * 0.13 * w
            on = lit > 0.5 and (k + int(t * 6)) % 3 != 0
            c = th["accent"] if k % 2 else neon
            p.circle(sx, yy, 0.022 * w, light(c, 0.3) if on else dark(c, 0.6))
            if on:
                g.circle(sx, yy, 0.035 * w, c)
    # glow round the glass
    g.rrect(x + 0.1 * w, y + 0.34 * w, x + 0.9 * w, y + 1.5 * w, 0.04 * w, None, neon + (lit,), 0.03 * w)
    return (x + 0.1 * w, y + 0.36 * w, x + 0.9 * w, y + 1.5 * w)


def _paste_glass(out, theme, lit, rect):
    x0, y0, x1, y1 = (int(round(v)) for v in rect)
    gw, gh = x1 - x0, y1 - y0
    if gw < 2 or gh < 2:
        return
    img = to_f(_glass_img(theme, gw, gh))
    img[..., :3] *= 0.1 + 0.9 * lit
    # clipped to the view
    cx0, cy0 = max(0, -x0), max(0, -y0)
    cx1, cy1 = min(gw, W - x0), min(gh, H - y0)
    if cx1 > cx0 and cy1 > cy0:
        out[y0 + cy0:y0 + cy1, x0 + cx0:x0 + cx1, :3] = img[cy0:cy1, cx0:cx1, :3] + 0.05  # a little glass shine


def interior(t, lits, hearts=0.0, ss=2, zoom=1.0, focus=(640, 360)):
    """The row of claw machines; lits[k] 0..1 lights machine k. `zoom` moves the camera toward
    view point `focus`, drawing the machines at their zoomed size so they stay sharp."""
    z = zoom

    def tr(x, y):
        return 640 + (x - focus[0]) * z, 360 + (y - focus[1]) * z

    room = from_f(_room_static()).convert("RGB")
    out = to_f(camera(room, z, focus[0], focus[1] + 0 * z)) if z != 1 else _room_static().copy()
    p, g = Pic(ss=ss), Pic(ss=ss)
    w = 200
    glass = []
    for k, theme in enumerate(ROW):
        x, y = tr(40 + k * 250, 150)
        if x > W or x + w * z < 0:
            continue
        glass.append((theme, lits[k], _machine(p, g, x, y, w * z, theme, lits[k], t)))
    # soft floor shadows
    sh = Pic()
    for k in range(5):
        x, y = tr(140 + k * 250, 614)
        sh.ellipse(x, y, 120 * z, 14 * z, (0, 0, 0, 0.5))
    out = over(out, to_f(sh.out()))
    out = over(out, to_f(p.out()))
    for theme, lit, rect in glass:
        _paste_glass(out, theme, lit, rect)
    out = screen_add(out, to_f(glow_of(g, 14 * z)), 1.0)
    out = screen_add(out, to_f(glow_of(g, 4 * z)), 0.4)
    total = sum(lits) / len(lits)
    fx, fy = tr(640, 600)
    out = screen_add(out, radial(W, H, fx, fy, 700 * z, 140 * z, (1, 0.5, 0.85), 0.35 * total, 1.5))
    if hearts > 0:
        out = _hearts(out, t, hearts, 14, 200, 700)
    return from_f(vignette(out, 0.5)).convert("RGB")


def _hearts(out, t, k, n, y_top, y_bot, x0=80, x1=1200, seed=4, gap=None):
    r = rand(seed)
    h = Pic()
    for i in range(n):
        x = r.uniform(x0, x1)
        if gap and gap[0] < x < gap[1]:  # keep clear of a face
            mid = (gap[0] + gap[1]) / 2
            x = gap[0] - 10 - (x - gap[0]) * 0.5 if x < mid else gap[1] + 10 + (gap[1] - x) * 0.5
        sp = r.uniform(60, 110)
        ph = r.uniform(0, 10)
        y = y_bot - ((t * sp + ph * 60) % (y_bot - y_top))
        a = min(1.0, (y_bot - y) / 60) * min(1.0, (y - y_top) / 80) * k
        col = r.choice([(1, 0.4, 0.6), (1, 0.6, 0.75), (1, 0.3, 0.45)])
        xx = x + 14 * math.sin(t * 2 + ph)
        props.heart(h, xx, y, r.uniform(12, 24), col + (max(0.0, a),))
    return over(out, to_f(h.out()))


# ---------------------------------------------------------------- claw close-up

PILE = [("squishy", 0.34, 0.66), ("octopus", 0.8, 0.72), ("dino", 0.18, 0.52), ("bunny", 0.68, 0.52),
        ("star", 0.88, 0.32), ("dolphin", 0.36, 0.34), ("bear", 0.55, 0.4), ("squishy", 0.76, 0.16),
        ("jack", 0.44, 0.1)]
SIZES = {"dino": 1.0, "jack": 1.0, "bear": 1.05, "dolphin": 0.85, "octopus": 0.9, "squishy": 0.75, "bunny": 1.0,
         "star": 0.85}
PLUSH_PX = 175.0


def depth_scale(z):
    return 1 + (640 / 900 - 1) * z


@functools.lru_cache(maxsize=2)
def _bg(theme):
    return to_f(Image.open(os.path.join(ROOT, THEMES[theme]["out"])).convert("RGBA"))


def closeup(t):
    """The claw dives at the bear, closes, lifts it and carries it to the chute (t in seconds, 0..4.4),
    drawn the way the play screen draws its claw and pile."""
    out = _bg("classic").copy()
    bear = next(e for e in PILE if e[0] == "bear")
    start = (0.8, 0.55)
    chute = (0.12, 0.12)
    # (claw x, claw z, claw_h, open, carrying)
    if t < 0.8:
        k = ease(t / 0.8)
        cx, cz, ch, op, carry = start[0] + (bear[1] - start[0]) * k, start[1] + (bear[2] - start[1]) * k, 0.0, 1.0, False
    elif t < 1.8:
        cx, cz, ch, op, carry = bear[1], bear[2], ease((t - 0.8) / 1.0), 1.0, False
    elif t < 2.2:
        cx, cz, ch, op, carry = bear[1], bear[2], 1.0, 1 - ease((t - 1.8) / 0.4), False
    elif t < 3.0:
        cx, cz, ch, op, carry = bear[1], bear[2], 1 - ease((t - 2.2) / 0.8), 0.0, True
    elif t < 3.7:
        k = ease((t - 3.0) / 0.7)
        cx, cz, ch, op, carry = bear[1] + (chute[0] - bear[1]) * k, bear[2] + (chute[1] - bear[2]) * k, 0.0, 0.0, True
    else:
        cx, cz, ch, op, carry = chute[0], chute[1], 0.0, ease((t - 3.7) / 0.3), False
    sway = 0.03 * math.sin(t * 5) if 2.2 < t < 3.9 else 0.02 * math.sin(2.2 * t)
    ds = depth_scale(cz)
    f = floor_xy(cx, cz)
    low = f[1] - 0.92 * 235 * ds
    hub = (f[0], 78 + (low - 78) * ch)
    p = Pic()
    sh = Pic()

    def draw_claw():
        hx = hub[0] - (hub[1] - 56) * math.sin(sway)
        hy = 56 + (hub[1] - 56) * math.cos(sway)
        if carry:
            off = 1.12 * 235 * ds
            props.plush(p, "bear", hx - off * math.sin(sway), hy + off * math.cos(sway) + 10 * ds,
                        PLUSH_PX * 0.9 * ds * SIZES["bear"])
        if not props.game_claw(p, hub, ds, op, sway):
            props.claw(p, hub[0], hub[1], 56, ds, op, sway)

    drawn = False
    for kind, fx, fz in sorted(PILE, key=lambda e: -e[2]):
        if kind == "bear" and t >= 2.2:
            continue
        x, y = floor_xy(fx, fz)
        d = depth_scale(fz)
        if not drawn and fz < cz - 0.02 and ch > 0.55:
            draw_claw()
            drawn = True
        h = PLUSH_PX * d * SIZES[kind]
        sh.ellipse(x, y - 4 * d, 0.3 * h, 14 * d, (0.15, 0, 0.2, 0.45))
        props.plush(p, kind, x, y + 10 * d, h)
    if not drawn:
        draw_claw()
    if t >= 3.7:
        # the bear drops from the open claw into the chute and is gone
        k = ease((t - 3.7) / 0.45)
        d0 = depth_scale(chute[1])
        y0 = 78 + 1.12 * 235 * d0 + 10 * d0
        fx, fy = floor_xy(*chute)
        if k < 1:
            props.plush(p, "bear", fx, y0 + (fy + 30 - y0) * k, PLUSH_PX * 0.9 * d0 * SIZES["bear"] * (1 - 0.3 * k),
                        alpha=1 - max(0.0, (k - 0.6) / 0.4))
    out = over(out, to_f(layer_out_blur(sh, 3)))
    out = over(out, to_f(p.out()))
    if t > 3.5:
        k = min(1.0, (t - 3.5) / 0.4)
        chx, chy = floor_xy(*chute)
        out = screen_add(out, radial(W, H, chx, chy - 60, 150, 70, (1, 0.9, 0.3), 0.6 * k * (0.75 + 0.25 * math.sin(t * 12))))
    return from_f(out).convert("RGB")


def layer_out_blur(pic, r):
    return pic.img.filter(ImageFilter.GaussianBlur(r * pic.ss)).resize((pic.w, pic.h), Image.LANCZOS)


# ---------------------------------------------------------------- hug

@functools.lru_cache(maxsize=2)
def _hug_backdrop():
    img = interior(0.0, [1, 1, 1, 1, 1], ss=1)
    return to_f(img.filter(ImageFilter.GaussianBlur(9)).convert("RGBA"))


@functools.lru_cache(maxsize=32)
def _child_layer(cx):
    return props.child(cx, 760, 120)


def hug(t, hearts=1.0):
    out = _hug_backdrop().copy()
    out[..., :3] *= 0.8
    out = screen_add(out, radial(W, H, 640, 420, 520, 380, (1, 0.75, 0.85), 0.45, 1.4))
    cx = 640 + 10 * math.sin(t * 2.4)
    out = over(out, to_f(_child_layer(round(cx))))
    out = _hearts(out, t, hearts, 12, 40, 600, 300, 980, seed=7, gap=(470, 810))
    # sparkles
    s = Pic()
    r = rand(12)
    for i in range(18):
        a = 0.5 + 0.5 * math.sin(t * 4 + i)
        s.star(r.uniform(200, 1080), r.uniform(60, 520), r.uniform(5, 11), (1, 1, 0.85, a), points=4, inner=0.25)
    out = over(out, to_f(s.out()))
    return from_f(vignette(out, 0.45)).convert("RGB")


def _heart_mask(cx, cy, r, feather):
    """Soft heart of half-width r around (cx, cy), as a float mask of the view."""
    m = Image.new("L", (W, H), 0)
    pts = []
    for i in range(96):
        t = 2 * math.pi * i / 96
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * r / 16, cy + (y + 2) * r / 16))
    ImageDraw.Draw(m).polygon(pts, fill=255)
    m = m.filter(ImageFilter.GaussianBlur(feather / 2))
    return np.asarray(m, np.float32) / 255.0


def iris(a, b, k, cx=640, cy=360, shape="circle", feather=56):
    """Opens picture b over picture a through a growing soft-edged circle or heart around
    (cx, cy), k 0..1. Only the narrow feathered rim mixes the two, so neither shows through
    the other as a double exposure, and the brightness moves no faster than the pictures differ."""
    k = ease(k)
    if k <= 0:
        return a.convert("RGB")
    if k >= 1:
        return b.convert("RGB")
    far = max(math.hypot(x - cx, y - cy) for x in (0, W) for y in (0, H))
    if shape == "heart":
        # the heart's narrow tip covers the lower corners last, so it grows further
        m = _heart_mask(cx, cy, k * (far * 1.9 + feather), feather)
    else:
        yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
        d = np.hypot(xx - cx, yy - cy)
        m = np.clip((k * (far + feather) - d) / feather, 0, 1)
    fa = np.asarray(a.convert("RGB"), np.float32)
    fb = np.asarray(b.convert("RGB"), np.float32)
    out = fa + (fb - fa) * m[..., None]
    return Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8))


def sparkle_burst(img, k, cx=640, cy=360):
    """A ring of golden four-point stars flying out from (cx, cy), k 0..1: the win's sparkle,
    drawn at the scene's own highlight level rather than as a white-out."""
    if not 0 < k < 1:
        return img.convert("RGB")
    a = to_f(img.convert("RGBA"))
    s = Pic()
    fade = min(1.0, 4 * k) * min(1.0, 3 * (1 - k))
    for i in range(12):
        ang = i / 12 * 2 * math.pi + 0.3 * k
        d = 60 + 420 * ease(k)
        s.star(cx + d * math.cos(ang), cy + 0.75 * d * math.sin(ang), 14 + 8 * math.sin(i * 1.7) ** 2,
               (1, 0.88, 0.45, fade), points=4, inner=0.3)
    a = over(a, to_f(s.out()))
    return from_f(a).convert("RGB")
