"""The chrome claw: one drawing, cut into the hub and the two prongs.

The prongs turn about PIVOT_L = (125, 100) and PIVOT_R = (W - 125, 100); the
prong pictures start at row CUT = 126 of the whole claw, and the hub's collar
covers that cut edge over the whole range of angles the game turns them by
(closing by up to 0.32 rad, swaying and trembling by about 0.14 more).

usage: claw.py --out DIR [--check OUT.png]
"""

import argparse
import math
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from plush import SS, Sprite, blur, path  # noqa: E402

W, H = 300, 380
PIVOT = (125, 100)
CUT = 126

CHROME = ["#20242f", "#4b5468", "#9ba7be", "#e6ecf7", "#a9b4c9", "#f4f7ff", "#ffffff"]
CHROME_DARK = ["#15181f", "#343b4a", "#6f7a91", "#b8c2d6", "#7c879e", "#d8dfec"]
ACCENT = "#ff4f9a"


def frame_sprite():
    return Sprite(W, H, seed=4242, pad=0)


def to_frame(s):
    """Full frame, premultiplied box downsample, straight RGBA with edge bleed."""
    rgb = s.rgb.reshape(H, SS, W, SS, 3).mean(axis=(1, 3))
    a = s.a.reshape(H, SS, W, SS).mean(axis=(1, 3))
    a[a < 1.5 / 255] = 0
    straight = np.where(a[..., None] > 0, rgb / np.maximum(a[..., None], 1e-6), 0)
    straight = np.clip(straight, 0, 1)
    filled = a > 0
    for sg in (1.5, 4, 10):
        bw = filled.astype(np.float32)
        wb = blur(bw, sg) + 1e-6
        cb = np.stack([blur(straight[..., i] * bw, sg) for i in range(3)], -1) / wb[..., None]
        take = (~filled) & (wb > 1e-3)
        straight[take] = cb[take]
        filled = filled | take
    img = np.dstack([straight, a[..., None]])
    return Image.fromarray(np.clip(img * 255 + 0.5, 0, 255).astype(np.uint8), "RGBA")


def outline(s, w=1.4, alpha=0.7):
    """A thin dark rim just outside the shape, so chrome reads on light and dark floors."""
    a = s.a
    grow = np.clip(blur(a, w * SS * 0.55) * 2.6, 0, 1)
    ring = np.clip(grow - a, 0, 1) * alpha
    oc = np.array([0.07, 0.06, 0.1], np.float32)
    inv = 1 - a
    s.rgb = s.rgb + oc * (ring * inv)[..., None]
    s.a = a + ring * inv


def draw_prong(s, side):
    """side -1 for the left prong, +1 for the right (mirror about x = W/2)."""
    def X(x):
        return x if side < 0 else W - x

    def P(pts):
        return [(X(x), y) for x, y in pts]

    px, py = PIVOT
    # arm: from the knuckle at the pivot, out to the elbow, down and in to the hooked tip
    spine = path(((px, py), (px - 40, py + 50), (30, 180), (22, 232)),
                 ((22, 232), (18, 290), (22, 330), (32, 346)))
    pts = P(spine)
    m = s.limb(pts, 34, 23)
    s.fill(m, "#9aa6bd", ramp=CHROME, specular=0.6, shine=24, puff=1.3, noise=0.15, shadow=0.0, sigma=7)
    # the hooked finger tip, turned inward, with a rubber grip pad
    hook = P(path(((28, 338), (34, 360), (46, 370), (62, 366))))
    s.fill(s.limb(hook, 25, 18), "#9aa6bd", ramp=CHROME, specular=0.6, shine=24, puff=1.3, noise=0.15, shadow=0.15, sigma=6)
    pad_pts = P(path(((40, 368), (48, 373), (56, 372), (64, 366))))
    s.fill(s.limb(pad_pts, 12, 10), "#2c2f3a", specular=0.3, shine=12, puff=1.0, noise=0.4, shadow=0.1, sigma=3)
    # a groove down the arm and two rivets, so it reads as stamped metal
    groove = P(path(((px - 14, py + 36), (px - 44, py + 70), (32, 180), (28, 232)), ((28, 232), (26, 280), (28, 316), (34, 334))))
    s.flat(s.stroke(groove, 2.2), "#3a4254", 0.55, noise=0)
    s.flat(s.stroke([(x + 1.4 * (1 if side < 0 else -1), y + 1.2) for x, y in groove], 1.2), "#ffffff", 0.35, noise=0)
    for x, y in ((19, 206), (16, 262)):
        s.fill(s.circle(X(x + 8), y, 5), "#c0c8d8", ramp=CHROME, specular=0.8, shine=30, puff=1.5, shadow=0.2, sigma=2)


def draw_hub(s):
    cx = W / 2
    # cable eyelet
    ring = s.circle(cx, 16, 14) * (1 - s.circle(cx, 16, 7))
    s.fill(ring, "#9aa6bd", ramp=CHROME, specular=0.6, shine=24, puff=1.4, shadow=0.0, sigma=3, noise=0.1)
    # neck
    s.fill(s.rrect(cx - 16, 24, cx + 16, 56, 6), "#9aa6bd", ramp=CHROME_DARK, specular=0.5, shine=24, puff=1.0, sigma=6, noise=0.1)
    s.fill(s.rrect(cx - 24, 44, cx + 24, 58, 5), ACCENT, specular=0.5, shine=20, puff=1.0, sigma=4, noise=0.2)
    # housing: a rounded bell, wider at the bottom
    body = path(((cx - 50, 54), (cx - 70, 60), (cx - 84, 100), (cx - 82, 132)),
                ((cx - 82, 132), (cx - 40, 140), (cx + 40, 140), (cx + 82, 132)),
                ((cx + 82, 132), (cx + 84, 100), (cx + 70, 60), (cx + 50, 54)))
    s.fill(s.poly(body, round_r=4), "#9aa6bd", ramp=CHROME, specular=0.7, shine=30, puff=1.1, sigma=18, noise=0.1)
    # a bright accent band and a glowing light in its middle
    band = s.poly(body, round_r=4) * s.rect(0, 70, W, 82)
    s.fill(band, ACCENT, specular=0.5, shine=20, puff=0.6, sigma=4, noise=0.2, shadow=0.1)
    s.fill(s.circle(cx, 76, 9), "#fff1a0", specular=0.7, shine=20, emissive=0.5, sigma=3, shadow=0.1)
    # collar that hides where the prongs enter
    collar = s.rrect(cx - 108, 122, cx + 108, 160, 17)
    s.fill(collar, "#9aa6bd", ramp=CHROME_DARK, specular=0.6, shine=26, puff=1.0, sigma=8, noise=0.1, shadow=0.25)
    s.flat(s.stroke([(cx - 94, 152), (cx + 94, 152)], 1.6), "#0f1218", 0.35, noise=0)
    # pivot bolts
    for x in (PIVOT[0], W - PIVOT[0]):
        s.fill(s.circle(x, PIVOT[1], 14), "#b6c0d3", ramp=CHROME, specular=0.9, shine=34, puff=1.6, sigma=4, noise=0.1, shadow=0.3)
        hexa = [(x + 7 * math.cos(k * math.pi / 3), PIVOT[1] + 7 * math.sin(k * math.pi / 3)) for k in range(6)]
        s.fill(s.poly(hexa), "#6d778c", ramp=CHROME_DARK, specular=0.4, puff=0.6, sigma=2, shadow=0.0, noise=0.1)


def build():
    left, right, hub = frame_sprite(), frame_sprite(), frame_sprite()
    draw_prong(left, -1)
    draw_prong(right, 1)
    draw_hub(hub)
    for s in (left, right, hub):
        outline(s)
    L, R, Hb = to_frame(left), to_frame(right), to_frame(hub)
    whole = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    for im in (L, R, Hb):
        whole = Image.alpha_composite(whole, im)
    # a cut from one drawing: the left prong must sit wholly in the left half, and so on
    la = np.asarray(L)[..., 3]
    ra = np.asarray(R)[..., 3]
    assert la[:, W // 2 :].max() == 0 and ra[:, : W // 2].max() == 0, "prong crosses the middle"
    left_cut = L.crop((0, CUT, W // 2, H))
    right_cut = R.crop((W // 2, CUT, W, H))
    return whole, Hb, left_cut, right_cut


def place_prong(canvas, pic, pivot, tex_off, ang):
    """Pastes a prong picture turned by ang about pivot, in whole-claw pixel units (scale 1),
    the way the game's prong drawing does: q drawn at pivot + R(ang)(q + tex_off - pivot)."""
    c, s_ = math.cos(ang), math.sin(ang)
    # inverse: q = R(-ang)(p - pivot) + pivot - tex_off
    a, b = c, s_
    d, e = -s_, c
    px, py = pivot
    cx = -(a * px + b * py) + px - tex_off[0]
    cy = -(d * px + e * py) + py - tex_off[1]
    layer = pic.transform(canvas.size, Image.AFFINE, (a, b, cx, d, e, cy), resample=Image.BICUBIC)
    return Image.alpha_composite(canvas, layer)


def cut_edge_showing(hub, L, R, sway):
    """Largest opacity at which the prong pictures' cut top rows show past the hub, over the
    closing range and sways up to `sway` (the hub turns with the sway, the pivots do not)."""
    def edge(pic):
        a = np.asarray(pic).copy()
        a[3:, :, 3] = 0
        return Image.fromarray(a)

    el, er = edge(L), edge(R)
    worst = 0.0
    o = 50
    for sw in np.linspace(-sway, sway, 9):
        for close in np.linspace(0, 0.32, 9):
            c = Image.new("RGBA", (W + 2 * o, H + 2 * o), (0, 0, 0, 0))
            lp = place_prong(c, el, (o + PIVOT[0], o + PIVOT[1]), (o, CUT + o), sw - close)
            rp = place_prong(c, er, (o + W - PIVOT[0], o + PIVOT[1]), (o + W / 2, CUT + o), sw + close)
            ht = Image.new("RGBA", c.size, (0, 0, 0, 0))
            ht.alpha_composite(hub.rotate(-math.degrees(sw), resample=Image.BICUBIC, center=(W / 2, 0)), (o, o))
            ha = np.asarray(ht)[..., 3] / 255.0
            for e in (lp, rp):
                worst = max(worst, float((np.asarray(e)[..., 3] / 255.0 * (1 - ha)).max()))
    return worst


def check_sheet(out_dir, path_out):
    hub = Image.open(os.path.join(out_dir, "claw_hub.png")).convert("RGBA")
    L = Image.open(os.path.join(out_dir, "claw_left.png")).convert("RGBA")
    R = Image.open(os.path.join(out_dir, "claw_right.png")).convert("RGBA")
    whole = Image.open(os.path.join(out_dir, "claw.png")).convert("RGBA")
    w, h = whole.size
    bear = None
    bp = os.path.join(out_dir, "bear.png")
    if os.path.exists(bp):
        bear = Image.open(bp).convert("RGBA")
    panels = []
    for bg in ((30, 16, 44, 255), (232, 228, 220, 255)):
        for close, sway, load in ((0.0, 0.0, False), (0.16, 0.0, False), (0.32, 0.0, False), (0.32, 0.08, True), (0.0, -0.08, False)):
            pad_b = 110
            c = Image.new("RGBA", (w + 60, h + pad_b + 20), bg)
            ox, oy = 30, 10
            canvas = Image.new("RGBA", c.size, (0, 0, 0, 0))
            if load and bear is not None:
                # the load hangs 1.12 claw heights below the hub's top, 0.9 of a front stuffie's height
                scale = 235.0 / h
                bh = int(175 * 0.9 * 1.05 / scale)
                bw = int(bear.width * bh / bear.height)
                b = bear.resize((bw, bh), Image.LANCZOS)
                py = oy + int(1.12 * h) + int(9 / scale)
                canvas.alpha_composite(b, (ox + w // 2 - bw // 2, py - bh))
            frame = Image.new("RGBA", c.size, (0, 0, 0, 0))
            piv_l = (ox + PIVOT[0], oy + PIVOT[1])
            piv_r = (ox + w - PIVOT[0], oy + PIVOT[1])
            frame = place_prong(frame, L, piv_l, (ox, CUT + oy), sway - close)
            frame = place_prong(frame, R, piv_r, (w / 2 + ox, CUT + oy), sway + close)
            hub_t = hub.rotate(-math.degrees(sway), resample=Image.BICUBIC, center=(w / 2, 0), expand=False)
            frame.alpha_composite(hub_t, (ox, oy))
            canvas = Image.alpha_composite(canvas, frame)
            c = Image.alpha_composite(c, canvas)
            panels.append(c.convert("RGB"))
    pw, ph = panels[0].size
    sheet = Image.new("RGB", (pw * 5, ph * 2))
    for i, p in enumerate(panels):
        sheet.paste(p, ((i % 5) * pw, (i // 5) * ph))
    sheet.save(path_out)
    print(path_out, sheet.size)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--check", default=None)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    whole, hub, left, right = build()
    for name, im in (("claw", whole), ("claw_hub", hub), ("claw_left", left), ("claw_right", right)):
        p = os.path.join(a.out, name + ".png")
        im.save(p, optimize=True)
        print(f"{name:12s} {im.width} x {im.height}  {os.path.getsize(p) / 1024:.1f} KB")
    if a.check:
        check_sheet(a.out, a.check)
        # sway alone reaches 0.0875; the tremble after a poor grab adds up to 0.05 while lifting
        for sway in (0.0875, 0.1375):
            print(f"cut edge showing at sway {sway}: {cut_edge_showing(hub, left, right, sway):.2f}")


if __name__ == "__main__":
    main()
