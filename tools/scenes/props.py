"""Props of the intro story: plush toys, the claw, a child, hearts and tokens.

Every drawing takes a Pic layer and view coordinates; plush toys stand on
their bottom centre (x, y) and are `h` units tall.
"""
import functools
import math
import os

from PIL import Image

from draw import Pic, dark, light

SPRITES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites"))


@functools.lru_cache(maxsize=None)
def load_sprite(name):
    """The game's sprite picture `name`, or None when it has not been made."""
    path = os.path.join(SPRITES, name + ".png")
    for attempt in range(5):
        if not os.path.exists(path):
            return None
        try:
            return Image.open(path).convert("RGBA")
        except OSError:  # being rewritten by the sprite generator this moment
            import time

            time.sleep(0.5)
    return None


def plush(p, name, x, y, h, fallback=None, alpha=1.0):
    """A stuffie standing on (x, y): the game's own sprite when there is one, else a drawn stand-in.
    Sprites keep a thin clear margin under their feet, so they stand a little lower."""
    img = load_sprite(name)
    if img is not None:
        p.sprite(img, x, y + h * 0.01, h, alpha)
    else:
        (fallback or PLUSH.get(name, bear))(p, x, y, h * 0.95)


CLAW_PX, CLAW_CUT, CLAW_PIVOT = 235.0, 126, (125, 100)


def game_claw(p, hub_top, ds, open_=1.0, sway=0.0, rail_y=56):
    """The game's claw sprites drawn as the play screen draws them: prongs turned about their
    pivots, the hub over them. Returns False when the claw pictures are missing."""
    whole, hub = load_sprite("claw"), load_sprite("claw_hub")
    left, right = load_sprite("claw_left"), load_sprite("claw_right")
    if None in (whole, hub, left, right):
        return False
    W, H = whole.size
    scale = CLAW_PX * ds / H
    x, y = hub_top
    top = (x, rail_y)
    # trolley and coiled cable
    p.rect(x - 34, rail_y - 14, x + 34, rail_y + 16, (0.3, 0.3, 0.34))
    p.rect(x - 34, rail_y - 14, x + 34, rail_y - 6, (0.66, 0.67, 0.72))
    hx = top[0] - (y - top[1]) * math.sin(sway)
    hy = top[1] + (y - top[1]) * math.cos(sway)
    L = max(1.0, math.hypot(hx - top[0], hy - top[1]))
    d = ((hx - top[0]) / L, (hy - top[1]) / L)
    n = (-d[1], d[0])
    steps = max(8, int(L / 5))
    pts = [(top[0] + d[0] * L * f + n[0] * 6 * ds * math.sin(f * L / 7), top[1] + d[1] * L * f + n[1] * 6 * ds * math.sin(f * L / 7))
           for f in (i / steps for i in range(steps + 1))]
    p.line(pts, (0.08, 0.08, 0.1), 4 * ds)
    p.line(pts, (0.7, 0.7, 0.75, 0.6), 1.5 * ds)
    close_a = 0.32 * (1 - open_)
    ox, oy = hx - W / 2 * scale, hy
    p.affine(left, (ox + CLAW_PIVOT[0] * scale, oy + CLAW_PIVOT[1] * scale), (CLAW_PIVOT[0], CLAW_PIVOT[1] - CLAW_CUT), scale,
             sway - close_a)
    p.affine(right, (ox + (W - CLAW_PIVOT[0]) * scale, oy + CLAW_PIVOT[1] * scale),
             (W - CLAW_PIVOT[0] - W / 2, CLAW_PIVOT[1] - CLAW_CUT), scale, sway + close_a)
    p.affine(hub, (hx, hy), (W / 2, 0), scale, sway)
    return True

OUTLINE = (0.25, 0.12, 0.2)


def _eyes(p, x, y, s, gap=0.16, shine=True):
    for k in (-1, 1):
        p.circle(x + k * gap * s, y, 0.055 * s, (0.12, 0.07, 0.1))
        if shine:
            p.circle(x + k * gap * s - 0.015 * s, y - 0.02 * s, 0.018 * s, (1, 1, 1))


def _smile(p, x, y, s, col=(0.3, 0.1, 0.15)):
    p.arc(x, y - 0.03 * s, 0.07 * s, 0.3, math.pi - 0.3, col, max(1.5, 0.02 * s))


def bear(p, x, y, h, col=(0.72, 0.48, 0.3)):
    s = h
    body = (x, y - 0.3 * s)
    head = (x, y - 0.68 * s)
    for ex in (-1, 1):  # ears
        p.circle(head[0] + ex * 0.22 * s, head[1] - 0.2 * s, 0.1 * s, dark(col, 0.1))
        p.circle(head[0] + ex * 0.22 * s, head[1] - 0.2 * s, 0.055 * s, light(col, 0.35))
    p.ellipse(body[0], body[1], 0.27 * s, 0.3 * s, col)
    p.ellipse(body[0], body[1] + 0.04 * s, 0.16 * s, 0.18 * s, light(col, 0.3))
    for ex in (-1, 1):  # feet and arms
        p.ellipse(x + ex * 0.17 * s, y - 0.07 * s, 0.1 * s, 0.075 * s, dark(col, 0.05))
        p.ellipse(x + ex * 0.17 * s, y - 0.07 * s, 0.06 * s, 0.045 * s, light(col, 0.35))
        p.ellipse(x + ex * 0.26 * s, y - 0.36 * s, 0.08 * s, 0.12 * s, dark(col, 0.05))
    p.circle(head[0], head[1], 0.26 * s, col)
    p.ellipse(head[0], head[1] + 0.08 * s, 0.11 * s, 0.08 * s, light(col, 0.45))
    p.ellipse(head[0], head[1] + 0.045 * s, 0.04 * s, 0.028 * s, (0.2, 0.1, 0.1))
    _eyes(p, head[0], head[1] - 0.03 * s, s, 0.11)
    _smile(p, head[0], head[1] + 0.13 * s, s * 0.6)
    for k in range(4):  # a stitched seam down the tummy patch
        p.line([(x, body[1] - 0.1 * s + k * 0.065 * s), (x, body[1] - 0.07 * s + k * 0.065 * s)], dark(col, 0.15), 0.012 * s)
    p.ellipse(head[0] - 0.16 * s, head[1] + 0.07 * s, 0.04 * s, 0.025 * s, (1, 0.5, 0.55, 0.6))
    p.ellipse(head[0] + 0.16 * s, head[1] + 0.07 * s, 0.04 * s, 0.025 * s, (1, 0.5, 0.55, 0.6))


def bunny(p, x, y, h, col=(0.95, 0.9, 0.95)):
    s = h
    head = (x, y - 0.52 * s)
    for ex in (-1, 1):
        p.ellipse(head[0] + ex * 0.1 * s, head[1] - 0.3 * s, 0.07 * s, 0.2 * s, col)
        p.ellipse(head[0] + ex * 0.1 * s, head[1] - 0.3 * s, 0.035 * s, 0.15 * s, (1, 0.7, 0.8))
    p.ellipse(x, y - 0.2 * s, 0.22 * s, 0.2 * s, col)
    p.circle(head[0], head[1], 0.2 * s, col)
    _eyes(p, head[0], head[1], s, 0.08)
    p.circle(head[0], head[1] + 0.06 * s, 0.02 * s, (1, 0.5, 0.6))
    p.ellipse(head[0] - 0.12 * s, head[1] + 0.07 * s, 0.035 * s, 0.02 * s, (1, 0.6, 0.7, 0.7))
    p.ellipse(head[0] + 0.12 * s, head[1] + 0.07 * s, 0.035 * s, 0.02 * s, (1, 0.6, 0.7, 0.7))


def star(p, x, y, h, col=(1, 0.85, 0.3)):
    s = h
    p.star(x, y - 0.5 * s, 0.52 * s, dark(col, 0.1), inner=0.55, rot=-math.pi / 2)
    p.star(x, y - 0.5 * s, 0.46 * s, col, inner=0.55, rot=-math.pi / 2)
    _eyes(p, x, y - 0.52 * s, s, 0.09)
    _smile(p, x, y - 0.42 * s, s * 0.6)


def squishy(p, x, y, h, col=(0.55, 0.85, 1.0)):
    s = h
    p.ellipse(x, y - 0.42 * s, 0.42 * s, 0.42 * s, col)
    p.ellipse(x - 0.12 * s, y - 0.62 * s, 0.12 * s, 0.08 * s, light(col, 0.5))
    _eyes(p, x, y - 0.45 * s, s, 0.12)
    _smile(p, x, y - 0.33 * s, s * 0.7)


def octopus(p, x, y, h, col=(1.0, 0.55, 0.6)):
    s = h
    for k in range(5):
        tx = x + (k - 2) * 0.13 * s
        p.ellipse(tx, y - 0.12 * s, 0.075 * s, 0.14 * s, dark(col, 0.08))
    p.ellipse(x, y - 0.5 * s, 0.34 * s, 0.36 * s, col)
    _eyes(p, x, y - 0.5 * s, s, 0.12)
    _smile(p, x, y - 0.38 * s, s * 0.7)


def dino(p, x, y, h, col=(0.45, 0.8, 0.4)):
    s = h
    p.poly([(x + 0.15 * s, y - 0.25 * s), (x + 0.48 * s, y - 0.05 * s), (x + 0.15 * s, y - 0.08 * s)], col)
    p.ellipse(x, y - 0.28 * s, 0.26 * s, 0.27 * s, col)
    p.ellipse(x, y - 0.25 * s, 0.15 * s, 0.18 * s, light(col, 0.4))
    p.circle(x - 0.02 * s, y - 0.66 * s, 0.22 * s, col)
    for k in range(4):
        p.circle(x + 0.05 * s + k * 0.07 * s, y - (0.86 - k * 0.15) * s, 0.04 * s, (1, 0.6, 0.3))
    _eyes(p, x - 0.04 * s, y - 0.7 * s, s, 0.09)
    _smile(p, x - 0.04 * s, y - 0.58 * s, s * 0.6)


PLUSH = {"bear": bear, "bunny": bunny, "star": star, "squishy": squishy, "octopus": octopus, "dino": dino}


def claw(p, x, hub_y, rail_y, s, open_=1.0, sway=0.0):
    """Trolley on the rail, coiled cable and a three-prong claw whose hub hangs at (x, hub_y)."""
    p.rect(x - 34 * s, rail_y - 14, x + 34 * s, rail_y + 14 * s, (0.3, 0.3, 0.35))
    p.rect(x - 34 * s, rail_y - 14, x + 34 * s, rail_y - 8, (0.65, 0.66, 0.7))
    hx = x + math.sin(sway) * (hub_y - rail_y)
    n = max(8, int((hub_y - rail_y) / 5))
    pts = [(x + (hx - x) * i / n + 5 * s * math.sin(i * 1.3), rail_y + (hub_y - rail_y) * i / n) for i in range(n + 1)]
    p.line(pts, (0.12, 0.12, 0.14), 4 * s)
    p.line(pts, (0.6, 0.6, 0.65, 0.8), 1.4 * s)
    ang = 0.1 + 0.55 * open_
    metal, metal2 = (0.78, 0.8, 0.86), (0.55, 0.57, 0.64)
    for k in (-1, 1):
        a = k * ang
        px, py = hx + k * 18 * s, hub_y + 30 * s
        ln = 70 * s
        ex, ey = px + math.sin(a) * ln, py + math.cos(a) * ln
        tx, ty = ex - k * 22 * s * math.cos(ang * 0.5), ey + 10 * s
        p.line([(px, py), (ex, ey), (tx, ty)], metal2, 13 * s)
        p.line([(px, py), (ex, ey), (tx, ty)], metal, 7 * s)
    # the middle prong, seen edge-on
    p.line([(hx, hub_y + 30 * s), (hx, hub_y + 88 * s - 20 * s * (1 - open_))], metal2, 10 * s)
    p.rrect(hx - 34 * s, hub_y - 6 * s, hx + 34 * s, hub_y + 40 * s, 16 * s, metal2)
    p.rrect(hx - 30 * s, hub_y - 2 * s, hx + 30 * s, hub_y + 30 * s, 13 * s, metal)
    p.rect(hx - 24 * s, hub_y + 4 * s, hx + 24 * s, hub_y + 10 * s, (1, 1, 1, 0.6))
    p.circle(hx, hub_y + 18 * s, 7 * s, (1, 0.35, 0.6))
    p.circle(hx - 2 * s, hub_y + 16 * s, 2.5 * s, (1, 0.85, 0.9))
    return hx


def heart(p, x, y, r, col=(1, 0.4, 0.6)):
    p.heart(x, y, r * 1.12, dark(col, 0.25))
    p.heart(x, y, r, col)
    p.circle(x - r * 0.4, y - r * 0.35, r * 0.18, (1, 1, 1, 0.7))


def token(p, x, y, r, squash=1.0, col=(1, 0.8, 0.2)):
    """A golden play token seen at an angle (squash 1 face-on, near 0 edge-on)."""
    rx = max(1.0, r * abs(squash))
    p.ellipse(x + 3, y, rx, r, dark(col, 0.35))
    p.ellipse(x, y, rx, r, col)
    p.ellipse(x, y, rx * 0.72, r * 0.72, None, light(col, 0.45), max(1, r * 0.08))
    if abs(squash) > 0.3:
        p.star(x, y, r * 0.42, light(col, 0.5), rot=-math.pi / 2)
        p.ellipse(x - rx * 0.35, y - r * 0.4, rx * 0.18, r * 0.12, (1, 1, 1, 0.7))


def _box(a, r, axis):
    import numpy as np

    n = a.shape[axis]
    c = np.cumsum(np.pad(a, [(r + 1, r) if i == axis else (0, 0) for i in range(a.ndim)], mode="edge"), axis=axis)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return (hi - lo) / (2 * r + 1)


def _blur_f(a, radius):
    """A smooth float blur (three box passes each way), free of 8-bit banding."""
    r = max(1, int(radius * 0.6))
    for _ in range(3):
        a = _box(_box(a, r, 0), r, 1)
    return a


def soft_shade(layer, radius=14, k=2.2, light_dir=(-0.6, -0.8)):
    """Gives a flat-drawn RGBA layer a rounded, plush-like shading: lit from the upper left,
    darker toward its outline."""
    import numpy as np

    a = np.asarray(layer).astype(np.float32) / 255.0
    b = _blur_f(a[..., 3], radius)
    gy, gx = np.gradient(b)
    lit = -(gx * light_dir[0] + gy * light_dir[1]) * radius * k
    shade = np.clip(1 + np.clip(lit, -0.35, 0.35), 0.6, 1.35) * (0.8 + 0.2 * np.clip(b * 1.6, 0, 1))
    a[..., :3] = np.clip(a[..., :3] * shade[..., None], 0, 1)
    return Image.fromarray((a * 255 + 0.5).astype(np.uint8), "RGBA")


def child(cx, base_y, s, hair=(0.32, 0.19, 0.12), skin=(0.98, 0.8, 0.66), shirt=(0.3, 0.75, 0.9), hug=1.0,
          held="bear", size=(1280, 720)):
    """A small child seen from the front, hugging a plush against the chest, as one RGBA view-size
    layer; `s` is about the head's radius."""
    W_, H_ = size
    body = Pic(W_, H_)
    head_y = base_y - 3.6 * s
    body.rrect(cx - 1.35 * s, head_y + 0.9 * s, cx + 1.35 * s, base_y + 0.3 * s, 1.0 * s, shirt)
    body.ellipse(cx, head_y - 0.1 * s, 1.12 * s, 1.1 * s, hair)
    body.ellipse(cx, head_y + 0.05 * s, 1.0 * s, 1.02 * s, skin)
    for k in (-1, 1):
        body.ellipse(cx + k * 1.0 * s, head_y + 0.1 * s, 0.18 * s, 0.26 * s, skin)
    body.poly([(cx - 1.05 * s, head_y - 0.1 * s), (cx - 0.9 * s, head_y - 0.75 * s), (cx - 0.2 * s, head_y - 1.08 * s),
               (cx + 0.6 * s, head_y - 0.95 * s), (cx + 1.05 * s, head_y - 0.25 * s), (cx + 0.5 * s, head_y - 0.5 * s),
               (cx + 0.1 * s, head_y - 0.35 * s), (cx - 0.45 * s, head_y - 0.48 * s)], hair)
    out = soft_shade(body.out(), radius=s * 0.25)
    face = Pic(W_, H_)
    for k in (-1, 1):  # happy closed eyes and rosy cheeks
        face.arc(cx + k * 0.38 * s, head_y + 0.14 * s, 0.16 * s, math.pi + 0.35, 2 * math.pi - 0.35, (0.22, 0.1, 0.1), 0.08 * s)
        face.ellipse(cx + k * 0.62 * s, head_y + 0.4 * s, 0.17 * s, 0.1 * s, (1, 0.45, 0.45, 0.45))
    mouth = [(cx + 0.26 * s * math.cos(a_), head_y + 0.42 * s + 0.24 * s * math.sin(a_)) for a_ in
             [math.pi * i / 16 for i in range(17)]]
    face.poly(mouth, (0.6, 0.18, 0.22))
    face.ellipse(cx, head_y + 0.58 * s, 0.13 * s, 0.07 * s, (1, 0.55, 0.6))
    out.alpha_composite(face.out())
    toy = Pic(W_, H_)
    plush(toy, held, cx, base_y + 0.1 * s, 2.9 * s)
    out.alpha_composite(toy.out())
    arms = Pic(W_, H_)
    arm_y = base_y - 1.25 * s
    for k in (-1, 1):
        sx, sy = cx + k * 1.15 * s, head_y + 1.45 * s
        ex, ey = cx + k * (1.25 - 0.55 * hug) * s, arm_y
        arms.line([(sx, sy), (cx + k * 1.5 * s, (sy + ey) / 2), (ex, ey)], shirt, 0.6 * s)
        arms.circle(ex, ey, 0.3 * s, skin)
    out.alpha_composite(soft_shade(arms.out(), radius=s * 0.15))
    return out
