"""Spooky: friendly monsters. The moonlit machine reuses these bodies with its own light."""

import math

import numpy as np

from common import MOUTH, bear, ghost, kid, kid_face, sprite
from plush import arc_pts, dark, light, path, star_pts


# ------------------------------------------------------------------ shared bodies (also used by the moonlit set)


def skeleton(s, suit="#2a2238", bone="#f7f3ea", fk=None, theme=None):
    fk = fk or {}
    cx = 150

    def bones(g):
        by = g["by"]
        s.fill(s.rrect(cx - 5, by - 50, cx + 5, by + 20, 4), bone, puff=0.5, shadow=0.1, **fk)
        for k in range(3):
            y = by - 40 + k * 18
            w = 34 - k * 4
            s.fill(s.limb([(cx - w, y + 4), (cx, y - 2), (cx + w, y + 4)], 8, 8), bone, puff=0.5, shadow=0.1, **fk)
        s.fill(s.ellipse(cx, by + 30, 24, 10), bone, puff=0.5, shadow=0.1, **fk)

    def skull(g):
        hx, hy = g["hx"], g["hy"]
        for sx in (-1, 1):
            s.fill(s.ellipse(hx + sx * 26, hy - 4, 19, 21), "#2a2038", puff=0.8, specular=0.3, shine=20, **fk)
            s.flat(s.circle(hx + sx * 26 - 6, hy - 12, 6.5), "#ffffff", 0.95, noise=0)
            s.flat(s.circle(hx + sx * 26 + 6, hy + 4, 2.6), "#ffffff", 0.8, noise=0)
            s.blush(hx + sx * 46, hy + 24, 9, 5.5)
        s.fill(s.poly([(hx - 6, hy + 24), (hx + 6, hy + 24), (hx, hy + 15)], round_r=1.5), "#4a3a55", puff=0.3)
        s.smile(hx, hy + 36, 40, MOUTH, 2.6, 0.25)
        for t in (-13, -4.5, 4.5, 13):
            s.flat(s.stroke([(hx + t, hy + 36), (hx + t, hy + 43)], 1.8), MOUTH)
        s.stitches(arc_pts(hx, hy, 56, 52, 1.15 * math.pi, 1.85 * math.pi, 24), dark(bone, 0.25), width=1.5, dash=4, gap=3)

    g = kid(s, suit, skin=bone, boots=bone, gloves=bone, face=False, emblem=bones, after_head=skull, arm_pose=("down", "up"),
            fill_kw=fk)
    return g


def witch(s, dress="#4b2a7a", hat="#3a2466", band="#ff8a2a", hair="#5fd3a8", skin="#f6cfa8", star="#ffd93b", fk=None):
    fk = fk or {}

    def wand(g):
        x, y = g["handR"]
        s.fill(s.limb([(x - 6, y + 10), (x + 18, y - 50)], 7, 6), "#8a5a3a", **fk)
        s.fill(s.poly(star_pts(x + 20, y - 58, 20, 9), round_r=2), star, specular=0.4, emissive=0.3, **fk)
        s.soft(s.circle(x + 20, y - 58, 20), light(star, 0.5), 6, 0.45)

    def hat_(g):
        hx, hy = g["hx"], g["hy"]
        cone = path(((hx - 50, hy - 44), (hx - 30, hy - 110), (hx - 6, hy - 150), (hx + 40, hy - 170)),
                    ((hx + 40, hy - 170), (hx + 20, hy - 140), (hx + 30, hy - 90), (hx + 52, hy - 44)))
        s.fill(s.poly(cone, round_r=5), hat, **fk)
        s.fill(s.ellipse(hx, hy - 44, 104, 22), hat, sigma=10, **fk)
        s.fill(s.poly([(hx - 50, hy - 62), (hx + 50, hy - 62), (hx + 52, hy - 46), (hx - 52, hy - 46)], round_r=3) *
               s.poly(cone, round_r=5), band, puff=0.5, **fk)
        s.fill(s.rrect(hx - 12, hy - 64, hx + 12, hy - 44, 3), "#ffd93b", puff=0.5, specular=0.4, **fk)
        s.fill(s.rrect(hx - 6, hy - 59, hx + 6, hy - 49, 2), hat, puff=0.3, shadow=0.0)

    def dots(g):
        by = g["by"]
        for x, y in ((-40, 40), (34, 50), (-10, 20), (56, 10), (-60, 6)):
            s.fill(s.poly(star_pts(150 + x, by + y, 8, 3.5), round_r=1), star, puff=0.4, shadow=0.05, **fk)

    return kid(s, dress, skin=skin, hair=hair, hair_style="bob", boots="#2a1f3a", gloves=skin, skirt=dark(dress, 0.05),
               arm_pose=("hip", "up"), after_head=lambda g: (hat_(g), wand(g)), emblem=None, before_head=dots, fill_kw=fk)


def zombie_kid(s, skin="#9ccf9a", shirt="#6fa8dc", hair="#3b3448", fk=None, patch="#ffb347"):
    fk = fk or {}

    def shirt_bits(g):
        by = g["by"]
        s.fill(s.rrect(150 - 34, by + 4, 150 - 6, by + 30, 4), patch, puff=0.4, shadow=0.1, **fk)
        s.stitches([(150 - 34, by + 4), (150 - 6, by + 4), (150 - 6, by + 30), (150 - 34, by + 30), (150 - 34, by + 4)],
                   dark(patch, 0.4), width=1.4, dash=3, gap=2.5)
        # ragged hem
        hem = [(150 - 62 + k * 12.4, by + 52 + (10 if k % 2 else 0)) for k in range(11)]
        s.fill(s.poly(hem + [(212, by + 70), (88, by + 70)]) * s.ellipse(150, by, 62, 66), skin, puff=0.3, shadow=0.05, **fk)

    def scar(g):
        hx, hy = g["hx"], g["hy"]
        s.flat(s.stroke([(hx + 34, hy - 40), (hx + 54, hy - 22)], 2.2), dark(skin, 0.5))
        for t in range(3):
            x, y = hx + 38 + t * 6, hy - 36 + t * 6
            s.flat(s.stroke([(x - 5, y + 5), (x + 5, y - 5)], 1.8), dark(skin, 0.5))
        s.fill(s.ellipse(hx - 40, hy + 30, 9, 6), "#ff9ab0", puff=0.3, shadow=0.0)
        kid_face(s, hx, hy, eyes="button", mouth="open", blush=False)

    return kid(s, shirt, skin=skin, hair=hair, hair_style="spiky", boots="#5a4a3a", gloves=skin, sleeves=shirt,
               pants="#5b5f8a", arm_pose="out", face=False, emblem=shirt_bits, after_head=scar, fill_kw=fk)


def round_ghost(s, c="#f7f5ff", fk=None, cheeks="#ff7fa8"):
    """A plump round ghost with a little curl on top and a wispy tail on the floor."""
    fk = fk or {}
    cx = 150
    tail = path(((cx - 96, 250), (cx - 110, 300), (cx - 60, 330), (cx, 326)), ((cx, 326), (cx + 70, 330), (cx + 120, 320), (cx + 140, 300)),
                ((cx + 140, 300), (cx + 110, 292), (cx + 90, 280), (cx + 96, 250)))
    s.fill(s.poly(tail, round_r=5), c, **fk)
    s.fill(s.circle(cx, 170, 118), c, sigma=40, **fk)
    s.fill(s.limb([(cx + 10, 56), (cx + 24, 30), (cx + 6, 18), (cx - 6, 28)], 20, 12), c, **fk)
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 118, 196, 22, 30, ang=sx * 0.4), c, **fk)
    s.button_eye(cx - 38, 160, 14)
    s.button_eye(cx + 38, 160, 14)
    s.smile(cx, 200, 56, MOUTH, 3.4, 0.42)
    s.blush(cx - 70, 196, 15, 9, cheeks)
    s.blush(cx + 70, 196, 15, 9, cheeks)
    s.stitches(arc_pts(cx, 170, 100, 100, 1.15 * math.pi, 1.85 * math.pi, 30), dark(c, 0.2), width=1.6, dash=5, gap=4)


def pumpkin(s, cx, cy, rx, ry, c="#ff8a2a", stem="#5a8a3a", face=None, fk=None, leaf=True, has_stem=True):
    fk = fk or {}
    lobes = [(-0.62, 0.55), (0.62, 0.55), (-0.3, 0.8), (0.3, 0.8), (0.0, 0.62)]
    for dx, w in lobes:
        s.fill(s.ellipse(cx + dx * rx, cy, rx * w, ry), c if abs(dx) != 0.3 else dark(c, 0.06), sigma=rx * 0.22, **fk)
    if has_stem:
        s.fill(s.limb([(cx, cy - ry + 8), (cx + 4, cy - ry - 16), (cx + 14, cy - ry - 26)], 18, 12), stem, **fk)
    if leaf and has_stem:
        s.fill(s.ellipse(cx - 24, cy - ry - 6, 22, 10, ang=-0.4), light(stem, 0.15), puff=0.6, **fk)
        s.flat(s.stroke([(cx - 42, cy - ry + 2), (cx - 8, cy - ry - 12)], 1.6), dark(stem, 0.3), 0.9)
    return cx, cy


# ------------------------------------------------------------------ the spooky machine


@sprite("spooky_jack")
def s_spooky_jack(s):
    skeleton(s)


@sprite("pumpkin_ghost")
def s_pumpkin_ghost(s):
    cx = 150
    # ghost rising out of a pumpkin pail
    ghost(s, "#f7f5ff", top=30, width=84, ground=250, arms=True, mouth="open")
    pumpkin(s, cx, 262, 118, 66, leaf=False, has_stem=False)
    s.fill(s.rrect(cx - 122, 196, cx + 122, 214, 9), "#e07020", puff=0.5)
    for x, y in ((cx - 60, 270), (cx + 60, 270)):
        s.fill(s.poly([(x - 14, y + 6), (x + 14, y + 6), (x, y - 14)], round_r=2), "#7a3a10", puff=0.3, shadow=0.05)
    s.fill(s.poly([(cx - 30, 292), (cx - 10, 300), (cx + 10, 300), (cx + 30, 292), (cx + 20, 306), (cx - 20, 306)], round_r=2), "#7a3a10", puff=0.3)
    s.stitches(arc_pts(cx, 262, 104, 52, 0.12 * math.pi, 0.88 * math.pi, 30), "#ffd08a", width=1.5, dash=5, gap=4)


@sprite("little_witch", w=320)
def s_little_witch(s):
    witch(s)


@sprite("howly_werewolf")
def s_howly_werewolf(s):
    fur = "#8d8aa6"
    cx = 150
    hy = 118
    # pointy ears and fluffy cheek tufts behind the head
    for sx in (-1, 1):
        s.fill(s.poly([(cx + sx * 30, hy - 50), (cx + sx * 78, hy - 120), (cx + sx * 88, hy - 30)], round_r=7), fur)
        s.fill(s.poly([(cx + sx * 48, hy - 52), (cx + sx * 76, hy - 98), (cx + sx * 78, hy - 44)], round_r=5), "#f2c6d6", puff=0.5, shadow=0.1)
        tuft = [(cx + sx * 70, hy - 10), (cx + sx * 104, hy), (cx + sx * 84, hy + 14), (cx + sx * 106, hy + 30), (cx + sx * 80, hy + 36),
                (cx + sx * 94, hy + 56), (cx + sx * 60, hy + 50)]
        s.fill(s.poly(tuft, round_r=4), light(fur, 0.2))
    g = bear(s, fur, muzzle="#efe6da", inner="#c9c4d8", belly="#efe6da", ears=False, eyes="button", face=False)
    hy = g["hy"]
    s.fill(s.ellipse(cx, hy + 28, 38, 28), "#efe6da", puff=0.7)
    s.fill(s.ellipse(cx, hy + 14, 13, 9), "#3b2430", puff=1.2, specular=0.4, shine=20)
    s.smile(cx, hy + 34, 28, MOUTH, 2.4, 0.55, open_mouth=True)
    for sx in (-1, 1):
        s.button_eye(cx + sx * 30, hy - 6, 9)
        s.blush(cx + sx * 52, hy + 22, 10, 6)
    # torn purple shorts
    by = g["by"]
    hem = [(cx - 80 + k * 16, by + 56 + (12 if k % 2 else 0)) for k in range(11)]
    pants = s.ellipse(cx, by, 76, 74) * s.halfplane(0, by + 20, 400, by + 20) * (1 - s.poly(hem + [(cx + 90, by + 120), (cx - 90, by + 120)]))
    s.fill(pants, "#6b4fb0", puff=0.6)
    s.stitches([(cx - 60, by + 30), (cx + 60, by + 30)], light("#6b4fb0", 0.35), width=1.5, dash=4, gap=3)


@sprite("vamp_bat", w=360)
def s_vamp_bat(s):
    c = "#6d4aa8"
    wing = "#4a3378"
    cx = 180
    for sx in (-1, 1):
        w = [(cx + sx * 40, 150), (cx + sx * 100, 80), (cx + sx * 170, 70), (cx + sx * 160, 120), (cx + sx * 176, 170),
             (cx + sx * 140, 168), (cx + sx * 130, 210), (cx + sx * 100, 196), (cx + sx * 70, 230), (cx + sx * 40, 210)]
        m = s.poly(w, round_r=5)
        s.fill(m, wing)
        for x1, y1 in ((160, 120), (140, 168), (100, 196)):
            s.stitches([(cx + sx * 50, 160), (cx + sx * x1, y1)], light(wing, 0.35), width=1.4, dash=4, gap=3, clip=m)
    # red collar behind the head
    s.fill(s.poly([(cx - 70, 160), (cx - 90, 110), (cx, 140), (cx + 90, 110), (cx + 70, 160)], round_r=6), "#d6324a")
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 30, 316, 16, 12), dark(c, 0.2))
    s.fill(s.ellipse(cx, 240, 70, 84), c)
    s.fill(s.ellipse(cx, 256, 44, 52), light(c, 0.35), puff=0.5, shadow=0.1)
    for sx in (-1, 1):
        s.fill(s.poly([(cx + sx * 20, 60), (cx + sx * 54, 20), (cx + sx * 62, 80)], round_r=6), c)
        s.fill(s.poly([(cx + sx * 32, 62), (cx + sx * 52, 36), (cx + sx * 56, 72)], round_r=4), "#f2a6c6", puff=0.5, shadow=0.1)
    s.fill(s.ellipse(cx, 120, 76, 66), c)
    s.stitches(arc_pts(cx, 120, 62, 52, 1.15 * math.pi, 1.85 * math.pi, 24), light(c, 0.3), width=1.6, dash=5, gap=4)
    s.button_eye(cx - 26, 114, 10)
    s.button_eye(cx + 26, 114, 10)
    s.smile(cx, 142, 30, MOUTH, 2.8, 0.4)
    for sx in (-1, 1):
        s.fill(s.poly([(cx + sx * 8 - 4, 146), (cx + sx * 8 + 4, 146), (cx + sx * 8, 156)], round_r=1), "#ffffff", puff=0.3, shadow=0.05)
        s.blush(cx + sx * 48, 138, 11, 6.5)


@sprite("boo_ghost")
def s_boo_ghost(s):
    ghost(s, "#f4f3ff", top=34, width=104, arms=True, mouth="open")


@sprite("mummy_teddy")
def s_mummy_teddy(s):
    fur = "#d9cdb4"
    band = "#f8f3e6"
    g = bear(s, fur, muzzle="#efe6d2", inner="#c9b896", belly=False, face=False, stitch="#b5a583")
    clip = (s.a > 0.5).astype(np.float32)
    cx, hy, by = g["cx"], g["hy"], g["by"]
    strips = [(-0.25, by - 40), (0.2, by - 10), (-0.15, by + 22), (0.3, by + 52), (0.1, hy - 50), (-0.2, hy + 52),
              (0.15, 300), (-0.3, 250)]
    for ang, y in strips:
        m = s.poly([(0, y - 11 + ang * -150), (400, y - 11 + ang * 250), (400, y + 11 + ang * 250), (0, y + 11 + ang * -150)])
        s.fill(m * clip, band, puff=0.4, shadow=0.2, sigma=5)
        s.stitches([(0, y + ang * -150 * 1.0), (400, y + ang * 250)], "#c9bfa8", width=1.2, dash=4, gap=3, clip=clip)
    # a band over the forehead, one eye peeking out on each side
    s.fill(s.poly([(0, hy - 30), (400, hy - 20), (400, hy - 2), (0, hy - 12)]) * clip, band, puff=0.4, shadow=0.2, sigma=5)
    s.fill(s.ellipse(cx, hy + 26, 32, 23), "#efe6d2", puff=0.7)
    s.fill(s.ellipse(cx, hy + 18, 10, 7), "#3b2430", puff=1.2, specular=0.4)
    s.smile(cx, hy + 34, 18, MOUTH, 2.4, 0.4)
    s.button_eye(cx - 30, hy + 4, 9)
    s.button_eye(cx + 30, hy + 4, 9)
    s.blush(cx - 50, hy + 26, 10, 6)
    s.blush(cx + 50, hy + 26, 10, 6)
    # a loose bandage end
    s.fill(s.limb([(cx + 60, by + 22), (cx + 92, by + 50), (cx + 100, by + 80)], 20, 18), band, puff=0.5)


@sprite("zombie")
def s_zombie(s):
    zombie_kid(s)


@sprite("frankie")
def s_frankie(s):
    skin = "#86d46d"

    def head(g):
        hx, hy = g["hx"], g["hy"]
        for sx in (-1, 1):
            s.fill(s.limb([(hx + sx * 70, hy + 22), (hx + sx * 90, hy + 22)], 12, 12), "#9aa4ba",
                   ramp=["#3b4256", "#7d8aa6", "#c6d0e4", "#f2f6ff"])
            s.fill(s.circle(hx + sx * 94, hy + 22, 10), "#9aa4ba", ramp=["#3b4256", "#7d8aa6", "#c6d0e4", "#f2f6ff"])
        s.fill(s.rrect(hx - 74, hy - 70, hx + 74, hy + 66, 30), skin, sigma=22)
        hair = [(hx - 80, hy - 20), (hx - 80, hy - 82), (hx + 80, hy - 82), (hx + 80, hy - 20)]
        for k in range(8):
            hair.append((hx + 80 - k * 20 - 10, hy - 30 + (14 if k % 2 == 0 else 0)))
        s.fill(s.poly(hair, round_r=5), "#2b2438")
        s.stitches([(hx + 10, hy - 20), (hx + 44, hy - 10)], dark(skin, 0.45), width=2, dash=3, gap=2)
        for t in range(4):
            x = hx + 14 + t * 9
            s.flat(s.stroke([(x, hy - 24 + t * 2.5), (x + 1, hy - 10 + t * 2.5)], 1.6), dark(skin, 0.45))
        kid_face(s, hx, hy + 8, eyes="button", mouth="smile")

    kid(s, "#4b4a6a", skin=skin, boots="#2b2438", gloves=skin, sleeves="#4b4a6a", pants="#3a3a55", face=False,
        arm_pose=("down", "down"), belt="#2b2438", after_head=head)
