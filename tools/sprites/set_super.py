"""The three Super Advanced machines: golden heroes, moonlit spooky friends, glowing space plushies."""

import math

import numpy as np

from common import MOUTH, bear, ghost, kid, sprite
from plush import arc_pts, dark, light, path, star_pts
from set_galaxy import knight, round_droid, star_ship, trooper
from set_heroes import heart_pts
from set_spooky import pumpkin, round_ghost, skeleton, witch, zombie_kid

GOLD = ["#6e430a", "#a8751a", "#dba62e", "#ffd95a", "#fff1b0", "#fffbe6"]
GOLD_DEEP = ["#5a3208", "#8f5a12", "#c78a22", "#f0bd45", "#ffe69a"]
# golden felt, not metal: the sheen is in the colour and a little shine, the weave stays
GFK = dict(specular=0.12, shine=10, noise=1.5)
# a dark plum rim around the whole toy, so gold stands out against the golden machine
GOLD_RIM = dict(outline=(0.2, 0.05, 0.24), outline_w=3.6, outline_a=0.97)


def sparkles(s, spots):
    for x, y, r in spots:
        s.sparkle(x, y, r, "#fffbe0")


# ------------------------------------------------------------------ golden heroes


@sprite("gold_caped_hero")
def s_gold_caped_hero(s):
    def emb(g):
        x, y = g["cx"], g["by"] - 18
        s.fill(s.circle(x, y, 22), "#fff4d0", ramp=GOLD_DEEP, specular=0.6)
        s.fill(s.poly(star_pts(x, y, 18, 8), round_r=2), "#e8344f", specular=0.5, shine=16)

    def after(g):
        sparkles(s, [(g["cx"] - 92, g["by"] - 10, 14), (g["cx"] + 96, g["hy"] - 60, 16), (g["cx"] - 70, g["hy"] - 62, 10)])

    kid(s, "#f0bd3a", hair="#5a3a22", hair_style="spiky", cape="#3a5bd9", boots="#c78a22", gloves="#fff1b0",
        belt="#e8344f", arm_pose=("down", "up"), emblem=emb, after_head=after, fill_kw=GFK, cape_flare=1.0, plush=True,
        body="bean")
    return GOLD_RIM


@sprite("gold_super_kid")
def s_gold_super_kid(s):
    def emb(g):
        x, y = g["cx"], g["by"] - 16
        s.fill(s.poly(heart_pts(x, y, 1.5)), "#e8344f", specular=0.5, shine=16, puff=0.8)

    def after(g):
        sparkles(s, [(g["cx"] + 92, g["by"] - 20, 14), (g["cx"] - 96, g["hy"] - 40, 15), (g["cx"] + 80, g["hy"] - 70, 10)])

    kid(s, "#f0bd3a", hair="#2b2438", hair_style="spiky", mask="#7a3fc4", boots="#7a3fc4", gloves="#fff1b0", belt="#7a3fc4",
        arm_pose=("hip", "hip"), emblem=emb, after_head=after, fill_kw=GFK, plush=True, body="round")
    return GOLD_RIM


@sprite("gold_blond_hero")
def s_gold_blond_hero(s):
    def emb(g):
        x, y = g["cx"], g["by"] - 18
        s.fill(s.poly(star_pts(x, y, 20, 9), round_r=2), "#fff6c8", ramp=GOLD, specular=0.6)

    def crown(g):
        hx, hy, r = g["hx"], g["hy"], g["hr"]
        pts = [(hx - 46, hy - r + 8), (hx - 50, hy - r - 22), (hx - 26, hy - r - 4), (hx, hy - r - 32), (hx + 26, hy - r - 4),
               (hx + 50, hy - r - 22), (hx + 46, hy - r + 8)]
        s.fill(s.poly(pts, round_r=4), "#ffd95a", **GFK)
        s.fill(s.circle(hx, hy - r - 8, 7), "#4fa8ff", specular=0.6, shine=18)
        sparkles(s, [(g["cx"] - 90, g["by"] - 30, 13), (g["cx"] + 94, g["hy"] - 10, 15)])

    kid(s, "#f0bd3a", hair="#ffe36a", hair_style="bob", cape="#e8344f", boots="#e8344f", gloves="#fff1b0", belt="#c78a22",
        arm_pose=("out", "up"), emblem=emb, after_head=crown, fill_kw=GFK, plush=True, body="pear")
    return GOLD_RIM


# ------------------------------------------------------------------ moonlit spooky friends

MOON_RIM = ("#d8ecff", 0.75)
MFK = dict(rim=MOON_RIM)
MOON_GLOW = "#8fb8ff"


def crescent(s, x, y, r, c="#fff2b0"):
    m = s.circle(x, y, r) * (1 - s.circle(x + r * 0.45, y - r * 0.3, r * 0.85))
    s.fill(m, c, emissive=0.35, specular=0.3, puff=0.7)
    s.soft(s.circle(x, y, r), "#fff6c8", r * 0.3, 0.35)


def moon_grade(s, k=1.0):
    """Cool moonlight over everything drawn so far; the moons and carved lights come after it."""
    grade = 1 - (1 - np.array([0.84, 0.9, 1.04], np.float32)) * k
    lift = np.array([0.02, 0.03, 0.07], np.float32) * k
    s.rgb = np.minimum(s.rgb * grade + lift * s.a[..., None], s.a[..., None])


def moon_finish(s, glow=MOON_GLOW, strength=0.45):
    s.glow(glow, sigma=7, strength=strength, base_y=328)


@sprite("moon_skeleton")
def s_moon_skeleton(s):
    g = skeleton(s, suit="#232a52", bone="#eef4ff", fk=MFK)
    moon_grade(s)
    crescent(s, g["cx"] + 96, g["hy"] - 70, 20)
    moon_finish(s)


@sprite("moon_witch", w=320)
def s_moon_witch(s):
    witch(s, dress="#2c3a78", hat="#1f2a5a", band="#9fd0ff", hair="#e6ecfa", skin="#f2dccf", star="#fff2b0", fk=MFK)
    moon_grade(s)
    moon_finish(s)


@sprite("moon_zombie")
def s_moon_zombie(s):
    g = zombie_kid(s, skin="#a9dcc9", shirt="#7c88cc", hair="#262b4a", patch="#ffe9a0", fk=MFK)
    moon_grade(s)
    crescent(s, g["cx"] - 100, g["hy"] - 60, 18)
    moon_finish(s)


@sprite("moon_round_ghost")
def s_moon_round_ghost(s):
    round_ghost(s, c="#e4dcff", fk=MFK, cheeks="#b99cff")
    moon_grade(s)
    crescent(s, 238, 70, 22)
    moon_finish(s, strength=0.6)


@sprite("moon_sheet_ghost")
def s_moon_sheet_ghost(s):
    ghost(s, "#eef1ff", top=40, width=96, arms=True, eyes="happy", mouth="smile", fill_kw=MFK)
    moon_grade(s)
    # holding a little crescent moon over its head
    crescent(s, 150 + 124, 92, 24)
    moon_finish(s, strength=0.6)


@sprite("moon_pumpkin_top")
def s_moon_pumpkin_top(s):
    cx = 150
    c = "#f2a15a"
    pumpkin(s, cx, 222, 104, 106, c=c, stem="#5f8f6a", fk=MFK)
    # a tall little witch hat on top, tipped with a crescent moon
    hat = path(((cx - 40, 116), (cx - 24, 70), (cx - 8, 40), (cx + 30, 22)), ((cx + 30, 22), (cx + 16, 50), (cx + 24, 80), (cx + 42, 116)))
    s.fill(s.poly(hat, round_r=5), "#2c3a78", **MFK)
    s.fill(s.ellipse(cx, 116, 74, 14), "#2c3a78", sigma=8, **MFK)
    s.fill(s.poly([(cx - 38, 100), (cx + 38, 100), (cx + 40, 112), (cx - 40, 112)], round_r=3) * s.poly(hat, round_r=5), "#9fd0ff", puff=0.5)
    moon_grade(s, 0.6)
    crescent(s, cx + 34, 20, 13)
    s.button_eye(cx - 34, 212, 12)
    s.button_eye(cx + 34, 212, 12)
    s.smile(cx, 246, 40, MOUTH, 3.0, 0.42)
    s.blush(cx - 62, 244, 14, 8, "#ff8fb0")
    s.blush(cx + 62, 244, 14, 8, "#ff8fb0")
    s.stitches(arc_pts(cx, 222, 92, 92, 0.15 * math.pi, 0.85 * math.pi, 30), light(c, 0.35), width=1.6, dash=5, gap=4)
    moon_finish(s)


@sprite("moon_pumpkin_low", w=340)
def s_moon_pumpkin_low(s):
    cx = 170
    c = "#ee9a52"
    pumpkin(s, cx, 236, 128, 94, c=c, stem="#5f8f6a", fk=MFK)
    moon_grade(s, 0.6)
    # carved grin glowing warm from inside, under the same button eyes as every other plush
    glowc = "#ffe27a"
    for sx in (-1, 1):
        x = cx + sx * 52
        socket = s.circle(x, 212, 19)
        s.fill(socket, glowc, emissive=0.8, puff=0.3, shadow=0.0)
        s.soft(socket, "#fff6c8", 4, 0.45)
        s.button_eye(x, 213, 13)
        s.blush(cx + sx * 92, 242, 14, 8, "#ff8fb0")
    grin = path(((cx - 84, 258), (cx - 50, 294), (cx + 50, 294), (cx + 84, 258)), ((cx + 84, 258), (cx + 40, 274), (cx - 40, 274), (cx - 84, 258)))
    gm = s.poly(grin, round_r=2)
    s.fill(gm, glowc, emissive=0.8, puff=0.3, shadow=0.0)
    for x in (cx - 30, cx + 30):
        s.fill(s.rect(x - 8, 268, x + 8, 284) * gm, c, puff=0.3, shadow=0.0, **MFK)
    s.soft(gm, "#fff6c8", 4, 0.4)
    crescent(s, cx - 100, 130, 20)
    moon_finish(s)


# ------------------------------------------------------------------ glowing space plushies

CYAN, MAGENTA, VIOLET = "#5ff0ff", "#ff5af0", "#b87aff"


def glow_finish(s, c, strength=0.7, sigma=9):
    s.glow(c, sigma=sigma, strength=strength, base_y=328)


@sprite("glow_space_knight")
def s_glow_space_knight(s):
    knight(s, tunic="#2c2f78", sash=CYAN, hair="#f0f4ff", blade=MAGENTA, fk=dict(rim=(CYAN, 0.7)))
    glow_finish(s, CYAN)


@sprite("glow_star_ship", w=340)
def s_glow_star_ship(s):
    star_ship(s, hull="#3a3478", trim=MAGENTA, window=CYAN, fk=dict(rim=(CYAN, 0.7)))
    glow_finish(s, MAGENTA)


@sprite("glow_trooper_low")
def s_glow_trooper_low(s):
    trooper(s, shell="#e6eeff", stripe=CYAN, visor="#1d2450", fk=dict(rim=(CYAN, 0.6)), squat=True)
    glow_finish(s, CYAN)


def trooper_bear(s, fur, shell, stripe, visor, crest, fk):
    """A teddy in a trooper's helmet and chest plate, its round ears through the helmet."""
    g = bear(s, fur, muzzle=light(fur, 0.55), belly=shell, stitch=dark(shell, 0.3), arm_pose="wave", fill_kw=fk)
    cx, hy, hr = g["cx"], g["hy"], g["hr"]
    s.fill(s.poly(path(((cx - 18, hy - hr + 6), (cx - 14, hy - hr - 34), (cx + 4, hy - hr - 52), (cx + 22, hy - hr - 50)),
                       ((cx + 22, hy - hr - 50), (cx + 12, hy - hr - 30), (cx + 18, hy - hr - 8), (cx + 20, hy - hr + 6))), round_r=5),
           crest, emissive=0.3, **fk)
    cap = s.ellipse(cx, hy - 6, hr + 8, hr * 0.9) * s.halfplane(400, hy - 24, 0, hy - 24)
    s.fill(cap, shell, sigma=12, specular=0.3, shine=16, **fk)
    s.fill(s.rect(cx - hr - 10, hy - 38, cx + hr + 10, hy - 24) * cap, stripe, puff=0.4, shadow=0.06, **fk)
    s.stitches(arc_pts(cx, hy - 6, hr - 4, hr * 0.78, 1.15 * math.pi, 1.85 * math.pi, 30), dark(shell, 0.25), width=1.5, dash=4, gap=3)
    for sx in (-1, 1):  # the ears come out through the helmet
        ex, ey = cx + sx * 62, hy - 58
        s.fill(s.circle(ex, ey, 25), fur, **fk)
        s.fill(s.circle(ex + sx, ey + 2, 14), light(fur, 0.4), puff=0.6, shadow=0.15, **fk)
        s.fill(s.ellipse(ex, ey + 24, 30, 7) * cap, stripe, puff=0.4, shadow=0.1, **fk)
    by = g["by"]
    s.fill(s.rrect(cx - 28, by - 8, cx + 28, by + 22, 8), visor, puff=0.4, **fk)
    for k, cc in enumerate((stripe, "#5ee3a1", CYAN)):
        s.fill(s.circle(cx - 14 + k * 14, by + 7, 4.5), cc, emissive=0.5, specular=0.4)
    return g


@sprite("glow_trooper_top")
def s_glow_trooper_top(s):
    trooper_bear(s, fur="#c9b2ff", shell="#f3ecff", stripe=VIOLET, visor="#24184a", crest=MAGENTA, fk=dict(rim=(MAGENTA, 0.6)))
    glow_finish(s, VIOLET)


@sprite("glow_round_droid")
def s_glow_round_droid(s):
    round_droid(s, body="#e6eeff", accent=CYAN, eye=MAGENTA, fk=dict(rim=(CYAN, 0.6)))
    glow_finish(s, CYAN)
