"""Galaxy Wars: laser swords and space pilots, all our own round plush designs."""

import math


from common import MOUTH, kid, sprite
from plush import arc_pts, dark, light, path

CHROME = ["#3b4256", "#7d8aa6", "#c6d0e4", "#f2f6ff", "#ffffff"]


def laser_sword(s, hand, ang, length, glow, core="#ffffff", hilt="#9aa4ba", fk=None):
    """A felt laser sword held at hand, pointing at angle ang (0 = up, positive = to the right)."""
    fk = fk or {}
    x, y = hand
    dx, dy = math.sin(ang), -math.cos(ang)
    bx, by = x + dx * 22, y + dy * 22
    ex, ey = bx + dx * length, by + dy * length
    blade = s.limb([(bx, by), (ex, ey)], 16, 14)
    s.soft(s.limb([(bx, by), (ex, ey)], 30, 28), glow, 7, 0.75)
    s.fill(blade, glow, emissive=0.65, specular=0.3, puff=0.6, shadow=0.0, noise=0.2)
    s.flat(s.limb([(bx, by), (ex - dx * 4, ey - dy * 4)], 7, 6), core, 0.9, noise=0)
    s.fill(s.limb([(x - dx * 18, y - dy * 18), (bx, by)], 14, 14), hilt, ramp=CHROME, specular=0.5, **fk)
    s.fill(s.limb([(bx - dx * 3, by - dy * 3), (bx, by)], 22, 22), "#4b5468", ramp=CHROME, **fk)


def hood_over(s, g, c, fk=None, open_r=None):
    fk = fk or {}
    hx, hy, r = g["hx"], g["hy"], g["hr"]
    orr = open_r or (r - 12)
    hood = s.ellipse(hx, hy - 2, r + 16, r + 12) * (1 - s.ellipse(hx, hy + 16, orr, orr - 2))
    s.fill(hood, c, sigma=14, **fk)
    s.stitches(arc_pts(hx, hy + 16, orr + 6, orr + 4, 1.1 * math.pi, 1.9 * math.pi, 30), light(c, 0.3), width=1.5, dash=4, gap=3)
    return hood


def knight(s, tunic="#4f8fe0", sash="#f4f6fa", hair="#3a2a3e", blade="#5dff9a", fk=None, cloak=None, hair_style="spiky"):
    fk = fk or {}

    def pads(g):
        by = g["by"]
        s.fill(s.poly([(150 - 40, by - 60), (150 + 10, by + 20), (150 - 4, by + 26), (150 - 54, by - 50)], round_r=4),
               sash, puff=0.6, shadow=0.12, **fk)
        for sx in (-1, 1):
            s.fill(s.ellipse(150 + sx * 52, by - 40, 24, 16), "#c6cede", ramp=CHROME, specular=0.5, **fk)

    def sword(g):
        laser_sword(s, g["handR"], 0.35, 150, blade, fk=fk)

    return kid(s, tunic, hair=hair, hair_style=hair_style, boots="#6b4a34", gloves="#6b4a34", belt="#6b4a34", pants=dark(tunic, 0.1),
               arm_pose=("down", "up"), cape=cloak, emblem=pads, after_head=sword, fill_kw=fk)


def trooper(s, shell="#f4f6fa", stripe="#ff8a3d", visor="#2b3350", fk=None, antenna=True, crest=None, squat=False):
    fk = fk or {}

    def helm(g):
        hx, hy, r = g["hx"], g["hy"], g["hr"]
        if crest:
            s.fill(s.poly(path(((hx - 30, hy - r + 4), (hx - 24, hy - r - 46), (hx + 2, hy - r - 70), (hx + 26, hy - r - 66)), ((hx + 26, hy - r - 66), (hx + 14, hy - r - 40), (hx + 22, hy - r - 10), (hx + 30, hy - r + 4))), round_r=5), crest, emissive=0.3, **fk)
        band = s.ellipse(hx, hy - 4, r + 12, r + 10) * (1 - s.rrect(hx - r + 14, hy - 24, hx + r - 14, hy + 44, 30))
        s.fill(band, shell, sigma=14, specular=0.4, shine=18, **fk)
        s.fill(s.ellipse(hx, hy - r + 10, r * 0.9, 14) * band, stripe, puff=0.5, shadow=0.05, **fk)
        for sx in (-1, 1):
            s.fill(s.rrect(hx + sx * (r + 4) - 10, hy + 4, hx + sx * (r + 4) + 10, hy + 36, 8), stripe, specular=0.3, **fk)
        if antenna:
            s.fill(s.limb([(hx + r * 0.6, hy - r * 0.7), (hx + r * 0.9, hy - r * 1.3)], 6, 5), "#9aa4ba", ramp=CHROME)
            s.fill(s.circle(hx + r * 0.9, hy - r * 1.34, 8), stripe, specular=0.5, emissive=0.3)
        s.stitches(arc_pts(hx, hy - 4, r + 4, r + 2, 1.15 * math.pi, 1.85 * math.pi, 30), dark(shell, 0.25), width=1.5, dash=4, gap=3)

    def chest(g):
        by = g["by"]
        s.fill(s.rrect(150 - 30, by - 40, 150 + 30, by - 4, 8), visor, puff=0.4, **fk)
        for k, cc in enumerate((stripe, "#5ee3a1", "#6bc8ff")):
            s.fill(s.circle(150 - 16 + k * 16, by - 22, 5), cc, emissive=0.4, specular=0.4)
        s.fill(s.rrect(150 - 56, by + 12, 150 + 56, by + 26, 6) * s.ellipse(150, by, 62, 66), stripe, puff=0.4, shadow=0.08, **fk)

    return kid(s, shell, skin="#f6cfa8", boots=stripe, gloves=dark(shell, 0.15), helmet=helm, emblem=chest, arm_pose=("down", "hip"),
               fill_kw=dict(specular=0.3, shine=16, **fk), head_r=66 if squat else 70)


def round_droid(s, body="#f4f6fa", accent="#ffb43b", eye="#42e3ff", fk=None):
    """A ball robot that hovers on a soft little stand, with one big round eye."""
    fk = fk or {}
    cx = 150
    s.fill(s.ellipse(cx, 318, 50, 12), "#5b6478", ramp=CHROME, **fk)
    s.fill(s.limb([(cx, 318), (cx, 290)], 26, 20), "#9aa4ba", ramp=CHROME, **fk)
    s.fill(s.circle(cx, 184, 112), body, sigma=38, specular=0.35, shine=14, **fk)
    s.fill(s.ellipse(cx, 236, 100, 14) * s.circle(cx, 184, 112), accent, puff=0.4, shadow=0.1, **fk)
    for sx in (-1, 1):
        s.fill(s.circle(cx + sx * 70, 262, 12) * s.circle(cx, 184, 112), accent, puff=0.5, **fk)
    s.fill(s.limb([(cx - 20, 74), (cx - 34, 36)], 6, 5), "#9aa4ba", ramp=CHROME)
    s.fill(s.circle(cx - 35, 30, 9), accent, emissive=0.3, specular=0.5)
    s.fill(s.circle(cx, 160, 52), "#2b3350", puff=0.6, specular=0.3, **fk)
    s.fill(s.circle(cx, 160, 34), eye, emissive=0.5, specular=0.6, shine=20)
    s.flat(s.circle(cx, 160, 14), "#13203a", 1)
    s.flat(s.circle(cx - 12, 148, 8), "#ffffff", 0.95, noise=0)
    s.smile(cx, 222, 40, MOUTH, 3.0, 0.35)
    s.blush(cx - 62, 214, 13, 7)
    s.blush(cx + 62, 214, 13, 7)
    s.stitches(arc_pts(cx, 184, 96, 96, 1.1 * math.pi, 1.9 * math.pi, 30), dark(body, 0.25), width=1.6, dash=5, gap=4)


def star_ship(s, hull="#f4efe6", trim="#ff8a3d", window="#6bd0ff", fk=None, flames=True):
    """A chubby little ship seen from the front, standing on its landing feet."""
    fk = fk or {}
    cx = 170
    # wings angled down to engine pods
    for sx in (-1, 1):
        w = [(cx + sx * 60, 160), (cx + sx * 150, 214), (cx + sx * 150, 244), (cx + sx * 60, 226)]
        s.fill(s.poly(w, round_r=8), trim, **fk)
        s.fill(s.rrect(cx + sx * 150 - 20, 176, cx + sx * 150 + 20, 270, 18), hull, specular=0.3, **fk)
        s.fill(s.ellipse(cx + sx * 150, 270, 16, 7), "#4b5468", ramp=CHROME, **fk)
        if flames:
            s.fill(s.poly(path(((cx + sx * 150 - 12, 272), (cx + sx * 150 - 8, 292), (cx + sx * 150, 304), (cx + sx * 150, 306)),
                               ((cx + sx * 150, 306), (cx + sx * 150 + 2, 304), (cx + sx * 150 + 8, 292), (cx + sx * 150 + 12, 272))), round_r=3),
                   "#ffb43b", emissive=0.4)
        s.fill(s.limb([(cx + sx * 50, 280), (cx + sx * 64, 318)], 10, 8), "#9aa4ba", ramp=CHROME)
        s.fill(s.ellipse(cx + sx * 66, 322, 18, 8), "#7d87a0", ramp=CHROME)
    # top fin
    s.fill(s.poly(path(((cx - 16, 90), (cx - 10, 50), (cx + 4, 30), (cx + 10, 28)), ((cx + 10, 28), (cx + 16, 50), (cx + 20, 70), (cx + 18, 90))), round_r=5), trim, **fk)
    body = s.ellipse(cx, 190, 92, 104)
    s.fill(body, hull, sigma=34, specular=0.3, shine=14, **fk)
    s.fill(s.ellipse(cx, 262, 80, 24) * body, trim, puff=0.4, shadow=0.08, **fk)
    s.stitches(arc_pts(cx, 190, 78, 90, 1.1 * math.pi, 1.9 * math.pi, 30), dark(hull, 0.25), width=1.6, dash=5, gap=4)
    # cockpit window with a face
    s.fill(s.ellipse(cx, 170, 58, 50), "#9aa4ba", ramp=CHROME, specular=0.4, **fk)
    s.fill(s.ellipse(cx, 170, 48, 40), window, puff=0.7, specular=0.3, **fk)
    s.button_eye(cx - 18, 166, 9)
    s.button_eye(cx + 18, 166, 9)
    s.smile(cx, 184, 22, MOUTH, 2.6, 0.45)
    s.blush(cx - 32, 182, 8, 5)
    s.blush(cx + 32, 182, 8, 5)
    s.soft(s.ellipse(cx - 22, 146, 14, 6, ang=-0.5), "#ffffff", 3, 0.7)


@sprite("laser_knight")
def s_laser_knight(s):
    knight(s)


@sprite("shadow_lord")
def s_shadow_lord(s):
    robe = "#3a3350"

    def hood_(g):
        hood_over(s, g, robe)

    def sword(g):
        laser_sword(s, g["handR"], 0.3, 150, "#ff4a5a")

    def clasp(g):
        by = g["by"]
        for sx in (-1, 1):
            s.fill(s.circle(150 + sx * 26, by - 54, 8), "#c6cede", ramp=CHROME, specular=0.5)
        s.flat(s.stroke([(150 - 26, by - 54), (150 + 26, by - 54)], 2.4), "#c6cede", 0.9)

    kid(s, robe, skin="#ddd3ee", boots="#241f33", gloves="#241f33", cape="#5a2d6e", belt="#241f33", arm_pose=("down", "up"),
        emblem=clasp, helmet=hood_, after_head=sword, eyes="button")


@sprite("star_hopper", w=340)
def s_star_hopper(s):
    star_ship(s, hull="#bfe3ff", trim="#ff6b6b", window="#fff0a0")


@sprite("space_trooper")
def s_space_trooper(s):
    trooper(s)


@sprite("beep_bot")
def s_beep_bot(s):
    body, accent = "#ffd24a", "#4fc3a1"
    cx = 150
    # wheels
    for sx in (-1, 1):
        s.fill(s.circle(cx + sx * 50, 304, 26), "#4b5468", ramp=CHROME, specular=0.3)
        s.fill(s.circle(cx + sx * 50, 304, 10), "#c6cede", ramp=CHROME)
    # arms with round grabbers
    for sx in (-1, 1):
        s.fill(s.limb([(cx + sx * 70, 230), (cx + sx * 100, 250), (cx + sx * 110, 276)], 16, 14), "#9aa4ba", ramp=CHROME)
        s.fill(s.circle(cx + sx * 112, 280, 15), accent, specular=0.3)
    s.fill(s.rrect(cx - 76, 196, cx + 76, 300, 30), body, sigma=24, specular=0.3)
    s.fill(s.rrect(cx - 44, 220, cx + 44, 262, 10), "#fff4d0", puff=0.5, shadow=0.1)
    for k, cc in enumerate(("#ff5a7a", "#42a5ff", "#4fc3a1")):
        s.fill(s.circle(cx - 24 + k * 24, 241, 8), cc, specular=0.5, shine=16)
    s.stitches([(cx - 66, 282), (cx + 66, 282)], dark(body, 0.3), width=1.6, dash=5, gap=4)
    # neck and head with a screen face
    s.fill(s.rrect(cx - 16, 170, cx + 16, 204, 6), "#9aa4ba", ramp=CHROME)
    for sx in (-1, 1):
        s.fill(s.circle(cx + sx * 96, 116, 16), accent, specular=0.4)
    s.fill(s.limb([(cx + 30, 40), (cx + 44, 12)], 6, 5), "#9aa4ba", ramp=CHROME)
    s.fill(s.circle(cx + 45, 8, 10), "#ff5a7a", emissive=0.4, specular=0.5)
    s.fill(s.rrect(cx - 92, 38, cx + 92, 180, 40), body, sigma=26, specular=0.3)
    s.fill(s.rrect(cx - 70, 58, cx + 70, 160, 28), "#24304a", puff=0.4, specular=0.3)
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 32, 100, 15, 18), "#5ff0ff", emissive=0.7)
        s.flat(s.circle(cx + sx * 32 - 5, 93, 5), "#ffffff", 0.9, noise=0)
    s.soft(s.rrect(cx - 60, 70, cx + 60, 150, 20), "#5ff0ff", 10, 0.18)
    s.flat(s.stroke(arc_pts(cx, 116, 22, 14, 0.15 * math.pi, 0.85 * math.pi, 16), 4), "#5ff0ff", 1, noise=0)
    for sx in (-1, 1):
        s.blush(cx + sx * 54, 134, 10, 6, "#ff7fa8", 0.6)


@sprite("furry_pilot")
def s_furry_pilot(s):
    fur = "#e39a4f"
    cx = 150
    for sx in (-1, 1):
        s.fill(s.ellipse(cx + sx * 46, 314, 34, 18), dark(fur, 0.15))
    # fluffy round body: a ring of soft tufts
    pts = []
    for i in range(72):
        a = 2 * math.pi * i / 72
        r = 122 + 7 * math.sin(a * 18)
        pts.append((cx + r * math.cos(a), 186 + r * 1.05 * math.sin(a)))
    s.fill(s.poly(pts, round_r=3), fur, sigma=40, noise=1.6)
    for k in range(26):
        a = 2 * math.pi * k / 26 + 0.1
        x, y = cx + 100 * math.cos(a), 186 + 104 * math.sin(a)
        s.flat(s.stroke([(x, y), (x + 10 * math.cos(a + 0.4), y + 10 * math.sin(a + 0.4))], 2.0), dark(fur, 0.2), 0.7)
    s.fill(s.ellipse(cx, 214, 70, 56), light(fur, 0.45), puff=0.6, shadow=0.1, noise=1.4)
    # pilot cap with goggles pushed up
    cap = s.ellipse(cx, 120, 112, 84) * (1 - s.halfplane(0, 116, 400, 116))
    s.fill(cap, "#7a4a2a", specular=0.2)
    s.stitches(arc_pts(cx, 120, 96, 70, 1.1 * math.pi, 1.9 * math.pi, 30), "#c99a6a", width=1.6, dash=5, gap=4)
    s.stitches([(cx, 44), (cx, 110)], "#c99a6a", width=1.6, dash=5, gap=4)
    s.fill(s.rrect(cx - 110, 96, cx + 110, 114, 8), "#3b3448", puff=0.5)
    for sx in (-1, 1):
        s.fill(s.circle(cx + sx * 38, 98, 26), "#c6cede", ramp=CHROME, specular=0.6)
        s.fill(s.circle(cx + sx * 38, 98, 18), "#7fd6ff", puff=0.6, specular=0.4)
        s.soft(s.ellipse(cx + sx * 38 - 7, 90, 7, 4, ang=-0.5), "#ffffff", 2, 0.8)
    # white scarf
    s.fill(s.ellipse(cx, 262, 80, 16), "#fbf8f2", noise=1.2)
    s.fill(s.limb([(cx + 40, 264), (cx + 90, 280), (cx + 120, 270)], 22, 16), "#fbf8f2", noise=1.2)
    s.button_eye(cx - 34, 170, 11)
    s.button_eye(cx + 34, 170, 11)
    s.fill(s.ellipse(cx, 196, 14, 10), "#3b2430", puff=1.2, specular=0.4)
    s.smile(cx, 214, 30, MOUTH, 2.8, 0.4)
    s.blush(cx - 62, 204, 13, 7)
    s.blush(cx + 62, 204, 13, 7)
