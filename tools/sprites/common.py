"""Shared plush bodies: bears, dinos, kid dolls, ghosts. Each paints into a Sprite."""

import math

import numpy as np

from plush import arc_pts, dark, light, path, rot_pts

EYE = "#231a2e"
MOUTH = "#3a1f2f"
THREAD = "#fff4e0"

REGISTRY = {}


def sprite(name, w=300, h=340, seed=None):
    def deco(fn):
        REGISTRY[name] = (fn, w, h, seed if seed is not None else abs(hash(name)) % 1000)
        return fn

    return deco


def stable_seed(name):
    v = 7
    for ch in name:
        v = (v * 131 + ord(ch)) % 100003
    return v


# ------------------------------------------------------------------ bear


def bear(s, fur, muzzle=None, inner=None, belly=None, cx=150, top=30, ground=330, nose="#3b2430",
         face=True, ears=True, bow=None, eyes="button", stitch=None, legs=True, arms=True,
         arm_pose="down", fill_kw=None):
    """A seated teddy: returns geometry dict for extra decoration."""
    fk = fill_kw or {}
    muzzle = muzzle if muzzle is not None else light(fur, 0.45)
    inner = inner if inner is not None else light(fur, 0.35)
    belly = belly if belly is not None else light(fur, 0.35)
    stitch = stitch if stitch is not None else dark(fur, 0.45)
    g = {}
    hy = top + 88  # head centre
    hr = 80
    by = ground - 92  # body centre
    g.update(hy=hy, hr=hr, by=by, cx=cx)
    if ears:
        for sx in (-1, 1):
            ex, ey = cx + sx * 62, hy - 58
            s.fill(s.circle(ex, ey, 27), fur, **fk)
            s.fill(s.circle(ex + sx * 1, ey + 2, 15), inner, puff=0.6, shadow=0.15, **fk)
    if legs:
        for sx in (-1, 1):
            s.fill(s.ellipse(cx + sx * 44, ground - 28, 36, 28), fur, **fk)
            s.fill(s.ellipse(cx + sx * 46, ground - 24, 20, 17), inner, puff=0.6, shadow=0.1, **fk)
    s.fill(s.ellipse(cx, by, 76, 74), fur, **fk)
    if belly is not False:
        s.fill(s.ellipse(cx, by + 10, 44, 46), belly, puff=0.5, shadow=0.12, **fk)
        s.seam_ellipse(cx, by + 10, 38, 40, stitch, width=1.6, dash=5, gap=4)
    if arms:
        for sx in (-1, 1):
            if arm_pose == "down":
                pts = [(cx + sx * 62, by - 34), (cx + sx * 80, by), (cx + sx * 84, by + 26)]
            elif arm_pose == "up":
                pts = [(cx + sx * 62, by - 30), (cx + sx * 92, by - 60), (cx + sx * 104, by - 84)]
            else:  # wave: right up, left down
                if sx > 0:
                    pts = [(cx + sx * 62, by - 30), (cx + sx * 92, by - 60), (cx + sx * 104, by - 84)]
                else:
                    pts = [(cx + sx * 62, by - 34), (cx + sx * 80, by), (cx + sx * 84, by + 26)]
            s.fill(s.limb(pts, 38, 34), fur, **fk)
            g["hand" + ("R" if sx > 0 else "L")] = pts[-1]
    s.fill(s.ellipse(cx, hy, hr, hr * 0.88), fur, **fk)
    s.stitches(arc_pts(cx, hy, hr * 0.8, hr * 0.7, 1.15 * math.pi, 1.85 * math.pi, 30), stitch,
               width=1.6, dash=5, gap=4)
    if face:
        my = hy + 26
        s.fill(s.ellipse(cx, my, 34, 25), muzzle, puff=0.7, shadow=0.15, **fk)
        s.fill(s.ellipse(cx, my - 9, 11, 8), nose, puff=1.2, specular=0.4, shine=20)
        s.flat(s.stroke([(cx, my - 3), (cx, my + 6)], 2.2), MOUTH)
        s.smile(cx, my + 9, 18, MOUTH, 2.4, 0.4)
        for sx in (-1, 1):
            if eyes == "button":
                s.button_eye(cx + sx * 30, hy - 2, 9)
            elif eyes == "sleepy":
                s.sleepy_eye(cx + sx * 30, hy - 2, 9, EYE, 3.2)
            elif eyes == "happy":
                s.happy_eye(cx + sx * 30, hy - 2, 9, EYE, 3.2)
            s.blush(cx + sx * 50, hy + 22, 11, 6.5)
    if bow:
        bx, bw_y = cx, by - 64
        for sx in (-1, 1):
            s.fill(s.poly([(bx, bw_y), (bx + sx * 34, bw_y - 18), (bx + sx * 34, bw_y + 18)], round_r=5),
                   bow, puff=0.8)
        s.fill(s.circle(bx, bw_y, 10), dark(bow, 0.1), puff=1.0)
    return g


# ------------------------------------------------------------------ dino


def dino(s, skin, belly, spikes, cx=150, ground=330, face=True, facing=1, arms=True, head_extra=None,
         spike_n=6, snout=1.0, tiny_arms=False, fill_kw=None):
    """An upright plush dino in three-quarter view, tail curling behind."""
    fk = fill_kw or {}
    f = facing
    bx, by = cx - f * 6, ground - 100
    hx, hy = cx + f * 22, ground - 222
    g = dict(hx=hx, hy=hy, bx=bx, by=by)
    # tail
    tail = [(bx - f * 40, ground - 40), (bx - f * 90, ground - 26), (bx - f * 125, ground - 38), (bx - f * 140, ground - 62)]
    s.fill(s.limb(tail, 56, 16), skin, **fk)
    # back spikes: on the crown, down the back of the head and body, along the tail
    spots = []
    for a_ in (-0.62, -0.82, -1.02):  # head crown and back, angles from straight up toward the back
        spots.append((hx, hy, 66, 56, a_ * f, 22))
    for a_ in (-0.75, -1.2, -1.65, -2.1):
        spots.append((bx, by, 70, 80, a_ * f, 21))
    for (ccx, ccy, rx, ry, ang, sz) in (spots[: max(2, spike_n + 1)] if spikes else []):
        ox, oy = math.sin(ang), -math.cos(ang)
        x, y = ccx + ox * rx, ccy + oy * ry
        tx, ty = -oy, ox
        tip = (x + ox * sz * 1.1, y + oy * sz * 1.1)
        b1 = (x + tx * sz * 0.8 - ox * 12, y + ty * sz * 0.8 - oy * 12)
        b2 = (x - tx * sz * 0.8 - ox * 12, y - ty * sz * 0.8 - oy * 12)
        s.fill(s.poly([b1, tip, b2], round_r=5), spikes, puff=0.8, shadow=0.1, **fk)
    for t in ((0.45, 0.75) if spikes else ()):
        i = int(t * (len(tail) - 1))
        x, y = tail[i]
        s.fill(s.poly([(x - 12, y - 14), (x - f * 2, y - 36), (x + 12, y - 14)], round_r=4), spikes, puff=0.8, shadow=0.1, **fk)
    # legs
    for sx in (-1, 1):
        s.fill(s.ellipse(bx + sx * 40, ground - 26, 32, 26), skin, **fk)
        for t in (-1, 0, 1):
            s.flat(s.ellipse(bx + sx * 40 + t * 13, ground - 9, 5, 4), light(belly, 0.3), 0.95)
    s.fill(s.ellipse(bx, by, 72, 82), skin, **fk)
    s.fill(s.ellipse(bx + f * 10, by + 8, 46, 62), belly, puff=0.5, shadow=0.12, **fk)
    for k in range(4):
        yy = by - 34 + k * 22
        w = 40 - abs(k - 1.5) * 6
        s.stitches([(bx + f * 10 - w, yy), (bx + f * 10 + w, yy)], dark(belly, 0.35), width=1.5, dash=4, gap=3)
    if arms:
        for sx in (-1, 1):
            if tiny_arms:
                pts = [(bx + sx * 44 + f * 12, by - 40), (bx + sx * 56 + f * 16, by - 26)]
                s.fill(s.limb(pts, 22, 18), skin, **fk)
            else:
                pts = [(bx + sx * 58, by - 40), (bx + sx * 74, by - 16), (bx + sx * 78, by + 4)]
                s.fill(s.limb(pts, 30, 26), skin, **fk)
    # head with snout
    s.fill(s.ellipse(hx, hy, 70, 60), skin, **fk)
    s.fill(s.ellipse(hx + f * 40, hy + 18, 50 * snout, 38), skin, sigma=14, **fk)
    s.stitches(arc_pts(hx, hy, 56, 46, 1.1 * math.pi, 1.7 * math.pi, 20) if f > 0 else
               arc_pts(hx, hy, 56, 46, 1.3 * math.pi, 1.9 * math.pi, 20), dark(skin, 0.4), width=1.6, dash=5, gap=4)
    if head_extra:
        head_extra(g)
    if face:
        s.button_eye(hx - f * 8, hy - 10, 9)
        s.button_eye(hx + f * 32, hy - 12, 8.5)
        for t in (0, 1):
            s.flat(s.ellipse(hx + f * (62 + t * 12) * snout, hy + 6, 3, 2.5), dark(skin, 0.55), 0.9)
        s.smile(hx + f * 30, hy + 30, 34, MOUTH, 2.6, 0.3)
        s.blush(hx - f * 20, hy + 20, 10, 6)
        s.blush(hx + f * 58, hy + 26, 9, 5.5)
    return g


# ------------------------------------------------------------------ kid doll (heroes, knights, witches...)


def kid(s, suit, skin="#f6cfa8", hair=None, cx=150, ground=330, boots=None, gloves=None, belt=None,
        cape=None, mask=None, hood=None, helmet=None, emblem=None, pants=None, hair_style="round",
        arm_pose="down", face=True, eyes="button", mouth="smile", head_r=70, fill_kw=None, sleeves=None,
        before_head=None, after_head=None, skirt=None, cape_flare=0.0, plush=False, body="bean"):
    """A chibi doll: big head, soft round body, stubby limbs.

    Hooks let costumes add layers: before_head(g) paints on the body, after_head(g) on top.
    plush: sewn like a soft toy, in matte felt with seams, cuffs and a sewn-in tag, and a body
    cut of its own ("bean", "pear", "round", "tall") so a cast of kids differ in outline.
    """
    fk = dict(FELT, **(fill_kw or {})) if plush else (fill_kw or {})
    fks = {key: v for key, v in fk.items() if key != "ramp"}  # skin and hair are never metal
    boots = boots if boots is not None else dark(suit, 0.25)
    gloves = gloves if gloves is not None else suit
    sleeves = sleeves if sleeves is not None else suit
    pants = pants if pants is not None else suit
    hx, hy = cx, ground - 232
    by = ground - 92
    g = dict(hx=hx, hy=hy, by=by, cx=cx, hr=head_r, ground=ground)
    brx, bry, bdy = BODY_CUTS[body] if plush else BODY_CUTS["bean"]
    g.update(brx=brx, bry=bry)
    if cape is not None:
        cp = [(cx - 50, by - 62), (cx + 50, by - 62), (cx + 108, ground - 14), (cx + 50, ground - 2), (cx, ground - 12),
              (cx - 50, ground - 2), (cx - 108, ground - 14)]
        if cape_flare:  # the cape streams out to the right, as in flight
            cp = path(((cx - 50, by - 62), (cx - 90, by), (cx - 112, ground - 30), (cx - 100, ground - 12)),
                      ((cx - 100, ground - 12), (cx - 40, ground + 2), (cx + 40, ground - 8), (cx + 86, ground - 40)),
                      ((cx + 86, ground - 40), (cx + 120, ground - 64), (cx + 150, by - 14), (cx + 176, by - 34)),
                      ((cx + 176, by - 34), (cx + 150, by - 36), (cx + 140, by - 66), (cx + 112, by - 62)),
                      ((cx + 112, by - 62), (cx + 90, by - 72), (cx + 70, by - 66), (cx + 50, by - 62)))
        s.fill(s.poly(cp, round_r=8), cape, puff=0.6, **fk)
    # legs
    leg_w = 44 if plush else 40
    for sx in (-1, 1):
        s.fill(s.limb([(cx + sx * 28, by + 30), (cx + sx * 32, ground - 26)], leg_w, leg_w), pants, **fk)
        s.fill(s.ellipse(cx + sx * 34, ground - 20, 28, 20), boots, **fk)
        if plush:  # the boot is a cuff sewn onto the leg
            s.stitches(arc_pts(cx + sx * 34, ground - 20, 22, 13, 1.1 * math.pi, 1.9 * math.pi, 16), light(boots, 0.45),
                       width=1.4, dash=3, gap=2.5)
    # body
    body_m = s.ellipse(cx, by + bdy, brx, bry)
    if plush and body == "pear":  # narrow shoulders over a wide, sat-down tummy
        body_m = np.maximum(s.ellipse(cx, by + 10, brx, bry - 8), s.ellipse(cx, by - 22, brx - 16, bry - 24))
    s.fill(body_m, suit, **fk)
    if plush:
        # two side panels stitched to the front, and the tag sewn into the left side seam
        for sx in (-1, 1):
            s.stitches(arc_pts(cx, by + bdy, brx * 0.8, bry * 0.86, math.pi / 2 - sx * 0.28 * math.pi,
                               math.pi / 2 - sx * 0.72 * math.pi, 20), light(suit, 0.4), width=1.5, dash=4, gap=3)
        tag = [(cx - brx + 4, by + 22), (cx - brx - 14, by + 30), (cx - brx - 8, by + 46), (cx - brx + 8, by + 38)]
        s.fill(s.poly(tag, round_r=1.5), "#fbf6ec", puff=0.3, shadow=0.15, noise=0.4)
        s.flat(s.stroke([(cx - brx - 6, by + 32), (cx - brx + 2, by + 28)], 1.4), "#e8344f", 0.8)
    if skirt is not None:
        sk = [(cx - 52, by - 6), (cx + 52, by - 6), (cx + 80, by + 62), (cx - 80, by + 62)]
        s.fill(s.poly(sk, round_r=10), skirt, puff=0.7, **fk)
    if belt is not None:
        s.fill(s.ellipse(cx, by + 18, brx - 2, 12) * body_m, belt, puff=0.5, shadow=0.1, **({"noise": FELT["noise"]} if plush else {}))
    if emblem:
        emblem(g)
    # arms
    for sx in (-1, 1):
        pose = arm_pose if isinstance(arm_pose, str) else arm_pose[0 if sx < 0 else 1]
        if pose == "down":
            pts = [(cx + sx * 50, by - 34), (cx + sx * 68, by - 6), (cx + sx * 72, by + 18)]
        elif pose == "up":
            pts = [(cx + sx * 50, by - 34), (cx + sx * 78, by - 62), (cx + sx * 90, by - 92)]
        elif pose == "out":
            pts = [(cx + sx * 50, by - 34), (cx + sx * 82, by - 40), (cx + sx * 100, by - 50)]
        elif pose == "hip":
            pts = [(cx + sx * 50, by - 34), (cx + sx * 76, by - 8), (cx + sx * 58, by + 10)]
        else:  # front: hand on tummy
            pts = [(cx + sx * 50, by - 34), (cx + sx * 60, by), (cx + sx * 30, by + 14)]
        s.fill(s.limb(pts, 30, 28), sleeves, **fk)
        s.fill(s.circle(pts[-1][0], pts[-1][1], 16), gloves, **fk)
        if plush:  # mitten sewn onto the sleeve
            px, py = pts[-2]
            ex_, ey_ = pts[-1]
            ang = math.atan2(ey_ - py, ex_ - px)
            s.stitches(arc_pts(ex_, ey_, 13, 13, ang + 0.6 * math.pi, ang + 1.4 * math.pi, 10), light(gloves, 0.45),
                       width=1.3, dash=3, gap=2.5)
        g["hand" + ("R" if sx > 0 else "L")] = pts[-1]
    if before_head:
        before_head(g)
    # head
    if hood is not None:
        s.fill(s.ellipse(hx, hy + 4, head_r + 16, head_r + 12), hood, **fks)
    if hair is not None and hair_style in ("round", "bob", "pigtails", "spiky"):
        if hair_style == "pigtails":
            for sx in (-1, 1):
                s.fill(s.ellipse(hx + sx * (head_r + 12), hy + 18, 22, 30, ang=sx * 0.4), hair, **fks)
        if hair_style == "bob":
            s.fill(s.ellipse(hx, hy + 10, head_r + 10, head_r + 4), hair, **fks)
        elif hair_style != "spiky":
            s.fill(s.ellipse(hx, hy - 4, head_r + 6, head_r + 2), hair, **fks)
    s.fill(s.ellipse(hx, hy, head_r, head_r * 0.92), skin, **fks)
    if plush:  # the head is sewn from two halves; the seam runs down the cheeks under the hair
        for sx in (-1, 1):
            s.stitches(arc_pts(hx, hy, head_r * 0.9, head_r * 0.82, math.pi / 2 - sx * 0.2 * math.pi,
                               math.pi / 2 - sx * 0.6 * math.pi, 14), dark(skin, 0.18), width=1.3, dash=3, gap=3)
    if hair is not None and hair_style in ("round", "bob", "pigtails"):
        fringe = path(((hx - head_r - 2, hy - 4), (hx - head_r, hy - head_r * 1.2), (hx + head_r, hy - head_r * 1.2),
                       (hx + head_r + 2, hy - 4)),
                      [(hx + head_r * 0.5, hy - head_r * 0.45), (hx + head_r * 0.15, hy - head_r * 0.62),
                       (hx - head_r * 0.2, hy - head_r * 0.42), (hx - head_r * 0.6, hy - head_r * 0.5)])
        s.fill(s.poly(fringe, round_r=6), hair, puff=0.8, **fks)
    if hair is not None and hair_style == "spiky":
        r = head_r
        for k in range(6):
            a = math.pi * (1.12 + 0.76 * k / 5)
            bx_, by_ = hx + r * 0.78 * math.cos(a), hy - 4 + r * 0.78 * math.sin(a)
            tip = (hx + r * 1.22 * math.cos(a + 0.12), hy - 4 + r * 1.22 * math.sin(a + 0.12))
            ox, oy = -math.sin(a) * r * 0.26, math.cos(a) * r * 0.26
            s.fill(s.poly([(bx_ + ox, by_ + oy), tip, (bx_ - ox, by_ - oy)], round_r=5), hair, puff=0.7, shadow=0.1, **fks)
        cap = s.ellipse(hx, hy - 4, r + 4, r * 0.96) * (1 - s.halfplane(0, hy - r * 0.3, 400, hy - r * 0.3))
        bangs = s.poly([(hx - r * 0.9, hy - r * 0.32), (hx - r * 0.62, hy - r * 0.12), (hx - r * 0.4, hy - r * 0.36),
                        (hx - r * 0.12, hy - r * 0.1), (hx + r * 0.14, hy - r * 0.38), (hx + r * 0.42, hy - r * 0.14),
                        (hx + r * 0.62, hy - r * 0.36), (hx + r * 0.9, hy - r * 0.3), (hx + r * 0.9, hy - r * 0.5),
                        (hx - r * 0.9, hy - r * 0.5)], round_r=4) * s.ellipse(hx, hy - 4, r + 4, r * 0.96)
        import numpy as _np
        s.fill(_np.maximum(cap, bangs), hair, puff=0.8, **fks)
    if helmet:
        helmet(g)
    if mask is not None:
        mk = path(((hx - head_r + 2, hy - 10), (hx - 30, hy - 26), (hx - 8, hy - 14), (hx, hy - 14)),
                  ((hx, hy - 14), (hx + 8, hy - 14), (hx + 30, hy - 26), (hx + head_r - 2, hy - 10)),
                  ((hx + head_r - 2, hy - 10), (hx + 40, hy + 80), (hx + 10, hy + 10), (hx, hy + 8)),
                  ((hx, hy + 8), (hx - 10, hy + 10), (hx - 40, hy + 80), (hx - head_r + 2, hy - 10)))
        s.fill(s.poly(mk, round_r=3), mask, puff=0.6, shadow=0.15)
    if face:
        fy = hy + 6
        for sx in (-1, 1):
            ex = hx + sx * 26
            if mask is not None:
                s.fill(s.ellipse(ex, fy - 8, 13, 11), "#ffffff", puff=0.5, shadow=0.1)
            if eyes == "button":
                s.button_eye(ex, fy - 8, 8.5)
            elif eyes == "happy":
                s.happy_eye(ex, fy - 8, 9, EYE, 3.2)
            elif eyes == "sleepy":
                s.sleepy_eye(ex, fy - 8, 9, EYE, 3.2)
            s.blush(hx + sx * 44, fy + 14, 10, 6)
        if mouth == "smile":
            s.smile(hx, fy + 18, 24, MOUTH, 2.8, 0.4)
        elif mouth == "open":
            s.smile(hx, fy + 14, 24, MOUTH, 2.4, 0.5, open_mouth=True)
    if after_head:
        after_head(g)
    return g


# matte felt for the sewn kids: a coarser weave, almost no shine
FELT = dict(noise=1.7, specular=0.03, shine=8)
# body cuts of the kid doll: half width, half height, drop from the body centre
BODY_CUTS = {"bean": (62, 66, 0), "pear": (72, 64, 0), "round": (74, 62, 4), "tall": (56, 72, -4)}


# ------------------------------------------------------------------ ghost


def ghost(s, c, cx=150, ground=330, top=40, width=100, arms=True, wave=True, face=True, eyes="button",
          mouth="open", fill_kw=None, tilt=0.0):
    fk = fill_kw or {}
    w = width
    body = path(((cx - w, ground - 40), (cx - w * 1.05, top + 90), (cx - w * 0.8, top), (cx, top)),
                ((cx, top), (cx + w * 0.8, top), (cx + w * 1.05, top + 90), (cx + w, ground - 40)))
    # wavy hem of four lobes
    hem = []
    lobes = 4
    for i in range(lobes * 12 + 1):
        t = i / (lobes * 12)
        x = cx + w - 2 * w * t
        y = ground - 22 - 18 * math.cos(t * lobes * 2 * math.pi) * (1 if wave else 0)
        hem.append((x, y))
    pts = rot_pts(body + hem, tilt, cx, ground)
    s.fill(s.poly(pts, round_r=6), c, **fk)
    g = dict(cx=cx, fy=top + 95, w=w)
    if arms:
        for sx in (-1, 1):
            a = [(cx + sx * w * 0.85, top + 140), (cx + sx * (w + 24), top + 120), (cx + sx * (w + 36), top + 96)]
            s.fill(s.limb(a, 34, 26), c, **fk)
    if face:
        fy = top + 95
        for sx in (-1, 1):
            if eyes == "button":
                s.button_eye(cx + sx * 28, fy, 12)
            else:
                s.happy_eye(cx + sx * 28, fy, 11, EYE, 3.4)
            s.blush(cx + sx * 50, fy + 24, 12, 7)
        if mouth == "open":
            s.smile(cx, fy + 22, 30, MOUTH, 2.4, 0.55, open_mouth=True)
        else:
            s.smile(cx, fy + 26, 28, MOUTH, 2.8, 0.4)
    return g


def kid_face(s, hx, hy, eyes="button", mouth="smile", blush=True, eye_dx=26, eye_r=8.5):
    fy = hy + 6
    for sx in (-1, 1):
        ex = hx + sx * eye_dx
        if eyes == "button":
            s.button_eye(ex, fy - 8, eye_r)
        elif eyes == "happy":
            s.happy_eye(ex, fy - 8, eye_r + 0.5, EYE, 3.2)
        elif eyes == "sleepy":
            s.sleepy_eye(ex, fy - 8, eye_r + 0.5, EYE, 3.2)
        if blush:
            s.blush(hx + sx * (eye_dx + 18), fy + 14, 10, 6)
    if mouth == "smile":
        s.smile(hx, fy + 18, 24, MOUTH, 2.8, 0.4)
    elif mouth == "open":
        s.smile(hx, fy + 14, 24, MOUTH, 2.4, 0.5, open_mouth=True)
