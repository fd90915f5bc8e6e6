"""The inside of a claw machine, drawn to the play field's geometry.

Floor trapezoid (170, 655)-(1070, 655) front, (300, 395)-(940, 395) back;
glass x 80..1060, y 60..700; rail at y 56; chute at floor (0.12, 0.12),
about (290, 624); HUD panels over y 10..80; controls on the strip from x 1060.
"""

import numpy as np
from PIL import Image, ImageFilter

import murals
from draw import H, W, Pic, dark, from_f, glow_of, layer_out, light, over, radial, screen_add, to_f, vignette, warp_into

GLASS = (80, 60, 1060, 700)
BACK = (300, 80, 940, 395)  # back wall rectangle
FLOOR = [(300, 395), (940, 395), (1070, 655), (170, 655)]
RAIL_Y = 56

THEMES = {
    "classic": dict(out="assets/bg_machine.jpg", neon=(1.0, 0.4, 0.8), accent=(1.0, 0.92, 0.55),
                    body=(0.42, 0.08, 0.36), mural=murals.mural_classic,
                    floor=("plush", (0.62, 0.3, 0.62), (0.78, 0.45, 0.74)), lamp=(1, 0.85, 0.95)),
    "holiday": dict(out="assets/machines/bg_holiday.jpg", neon=(0.95, 0.2, 0.25), accent=(0.45, 1.0, 0.5),
                    body=(0.5, 0.06, 0.1), mural=murals.mural_holiday,
                    floor=("snow", (0.58, 0.66, 0.86), (0.92, 0.96, 1)), lamp=(0.9, 0.95, 1)),
    "dino": dict(out="assets/machines/bg_dino.jpg", neon=(0.45, 0.95, 0.3), accent=(1.0, 0.7, 0.25),
                 body=(0.16, 0.32, 0.12), mural=murals.mural_dino,
                 floor=("sand", (0.72, 0.58, 0.38), (0.85, 0.72, 0.5)), lamp=(1, 0.95, 0.8)),
    "ocean": dict(out="assets/machines/bg_ocean.jpg", neon=(0.2, 0.85, 1.0), accent=(1.0, 0.6, 0.55),
                  body=(0.05, 0.22, 0.4), mural=murals.mural_ocean,
                  floor=("sand", (0.78, 0.7, 0.52), (0.92, 0.86, 0.7)), lamp=(0.8, 1, 1)),
    "space": dict(out="assets/machines/bg_space.jpg", neon=(0.65, 0.45, 1.0), accent=(0.4, 0.95, 1.0),
                  body=(0.2, 0.14, 0.4), mural=murals.mural_space,
                  floor=("plates", (0.28, 0.3, 0.4), (0.38, 0.4, 0.52)), lamp=(0.85, 0.85, 1)),
    "heroes": dict(out="assets/machines/bg_heroes.jpg", neon=(0.2, 0.55, 1.0), accent=(1.0, 0.85, 0.2),
                   body=(0.08, 0.18, 0.5), mural=murals.mural_heroes,
                   floor=("stars", (0.25, 0.38, 0.72), (0.45, 0.58, 0.9)), lamp=(1, 0.95, 0.85)),
    "spooky": dict(out="assets/machines/bg_spooky.jpg", neon=(0.7, 0.3, 1.0), accent=(1.0, 0.6, 0.15),
                   body=(0.25, 0.08, 0.38), mural=murals.mural_spooky,
                   floor=("tiles", (0.3, 0.2, 0.4), (0.45, 0.32, 0.55)), lamp=(0.95, 0.85, 1)),
    "galaxy": dict(out="assets/machines/bg_galaxy.jpg", neon=(0.3, 0.7, 1.0), accent=(1.0, 0.35, 0.35),
                   body=(0.1, 0.14, 0.3), mural=murals.mural_galaxy,
                   floor=("grid", (0.2, 0.22, 0.32), (0.32, 0.45, 0.65)), lamp=(0.85, 0.92, 1)),
    "heroes_super": dict(out="assets/machines/bg_heroes_super.jpg", neon=(1.0, 0.8, 0.2), accent=(1.0, 0.95, 0.55),
                         body=(0.5, 0.32, 0.05), mural=murals.mural_heroes_super,
                         floor=("checker", (0.78, 0.6, 0.3), (0.86, 0.7, 0.4)), lamp=(1, 0.95, 0.8)),
    "spooky_super": dict(out="assets/machines/bg_spooky_super.jpg", neon=(0.55, 1.0, 0.45), accent=(0.85, 0.65, 1.0),
                         body=(0.08, 0.24, 0.16), mural=murals.mural_spooky_super,
                         floor=("tiles", (0.2, 0.3, 0.3), (0.3, 0.42, 0.38)), lamp=(0.85, 1, 0.9)),
    "galaxy_super": dict(out="assets/machines/bg_galaxy_super.jpg", neon=(0.75, 0.4, 1.0), accent=(0.55, 1.0, 1.0),
                         body=(0.24, 0.08, 0.4), mural=murals.mural_galaxy_super,
                         floor=("hex", (0.26, 0.16, 0.4), (0.36, 0.24, 0.55)), lamp=(0.95, 0.85, 1)),
}
ORDER = ["classic", "holiday", "dino", "ocean", "space", "heroes", "spooky", "galaxy", "heroes_super", "spooky_super",
         "galaxy_super"]


def floor_xy(x, z):
    w = 900 + (640 - 900) * z
    return (620 + (x - 0.5) * w, 655 + (395 - 655) * z)


def _soften(img, blur=1.0, contrast=0.8, bright=0.85):
    """Pushes a mural back: a little out of focus and lower in contrast, so the play reads in front of it."""
    a = to_f(img.filter(ImageFilter.GaussianBlur(blur)))
    m = a[..., :3].mean(axis=(0, 1), keepdims=True)
    a[..., :3] = (m + (a[..., :3] - m) * contrast) * bright
    return from_f(a)


def interior(theme, seed=1, mural_img=None):
    """The machine's inside (walls, floor, chute) as a float RGBA view array, before frame and light."""
    t = THEMES[theme]
    neon = t["neon"]
    mur = mural_img if mural_img is not None else t["mural"](seed)
    mur = _soften(mur)
    mw, mh = mur.size
    side = int(mw * 180 / murals.MW)
    out = np.zeros((H, W, 4), np.float32)
    out[..., 3] = 1
    out[..., :3] = np.array(dark(t["body"], 0.6))
    # back wall
    back = mur.crop((side, 0, mw - side, mh)).resize((BACK[2] - BACK[0], BACK[3] - BACK[1]), Image.LANCZOS)
    bl = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    bl.alpha_composite(back, (BACK[0], BACK[1]))
    out = over(out, to_f(bl))
    # side walls, darker, with the mural continuing in perspective
    left = mur.crop((0, 0, side, mh))
    right = mur.crop((mw - side, 0, mw, mh))
    # the walls' lower edges run along the floor's side edges (slope 2 in the view)
    lw = to_f(warp_into(left, [(GLASS[0], GLASS[1] - 20), (BACK[0], BACK[1]), (BACK[0], BACK[3]), (GLASS[0], 835)]))
    rw = to_f(warp_into(right, [(BACK[2], BACK[1]), (GLASS[2], GLASS[1] - 20), (GLASS[2], 635), (BACK[2], BACK[3])]))
    y, x = np.mgrid[0:H, 0:W].astype(np.float32)
    for wall, fx in ((lw, (x - GLASS[0]) / (BACK[0] - GLASS[0])), (rw, (GLASS[2] - x) / (GLASS[2] - BACK[2]))):
        shade = 0.45 + 0.25 * np.clip(fx, 0, 1)
        wall[..., :3] *= shade[..., None]
        out = over(out, wall)
    # ceiling strip with a light bar
    c = Pic()
    c.poly([(GLASS[0], 0), (GLASS[2], 0), (GLASS[2], GLASS[1]), (BACK[2], BACK[1]), (BACK[0], BACK[1]), (GLASS[0], GLASS[1])],
           dark(t["body"], 0.55))
    c.poly([(BACK[0] + 10, BACK[1] - 6), (BACK[2] - 10, BACK[1] - 6), (BACK[2], BACK[1]), (BACK[0], BACK[1])], light(t["lamp"], 0.2) + (0.9,))
    out = over(out, to_f(c.out()))
    # neon strips along the back corners
    g = Pic()
    for xx in (BACK[0], BACK[2]):
        g.line([(xx, BACK[1] + 4), (xx, BACK[3] - 2)], neon, 5)
    g.line([(BACK[0], BACK[1] + 2), (BACK[2], BACK[1] + 2)], neon, 4)
    out = screen_add(out, to_f(glow_of(g, 12)), 1.2)
    out = over(out, to_f(g.out()))
    wl = Pic()
    for xx in (BACK[0], BACK[2]):
        wl.line([(xx, BACK[1] + 6), (xx, BACK[3] - 4)], light(neon, 0.7), 1.6)
    out = over(out, to_f(wl.out()))
    # floor
    kind, c1, c2 = t["floor"]
    ft = murals.floor_tex(kind, c1, c2, seed + 7)
    fl = to_f(warp_into(ft, [FLOOR[0], FLOOR[1], FLOOR[2], FLOOR[3]]))
    zz = np.clip((655 - y) / 260.0, 0, 1)
    fl[..., :3] *= (1.0 - 0.35 * zz)[..., None]
    out = over(out, fl)
    # soft shadow where the floor meets the back wall and the side walls
    s = Pic()
    s.line([FLOOR[3], FLOOR[0], FLOOR[1], FLOOR[2]], (0, 0, 0, 0.55), 10)
    out = over(out, to_f(layer_out(s.blurred(10))))
    # floor edge glow
    e = Pic()
    e.line([FLOOR[0], FLOOR[1]], light(neon, 0.3) + (0.6,), 2)
    out = over(out, to_f(e.out()))
    out = _chute(out, t)
    # the front lip below the floor's front edge
    lp = Pic()
    lp.rect(GLASS[0], 655, GLASS[2], GLASS[3] + 10, dark(t["body"], 0.35))
    lp.rect(GLASS[0], 655, GLASS[2], 662, light(t["body"], 0.25))
    lp.rect(GLASS[0], 662, GLASS[2], 664, dark(t["body"], 0.6))
    out = over(out, to_f(lp.out()))
    return out


def _chute(out, t):
    """The prize chute: a dark opening in the front-left of the floor behind a clear acrylic fence."""
    neon = t["neon"]
    x0, x1, z0, z1 = 0.01, 0.23, 0.01, 0.23
    hole = [floor_xy(x0, z1), floor_xy(x1, z1), floor_xy(x1, z0), floor_xy(x0, z0)]
    p = Pic()
    p.poly(hole, (0.03, 0.0, 0.05))
    # the inner far wall of the hole, lit a little
    p.poly([hole[0], hole[1], (hole[1][0] - 4, hole[1][1] + 18), (hole[0][0] + 4, hole[0][1] + 18)], dark(t["body"], 0.3))
    out = over(out, to_f(p.out()))
    # acrylic fence: translucent panels with bright top edges
    fence_h = 46
    f = Pic()
    back_l, back_r, front_r, front_l = hole
    top = lambda pt: (pt[0], pt[1] - fence_h)
    f.poly([back_l, back_r, top(back_r), top(back_l)], (0.85, 0.95, 1.0, 0.1))
    f.poly([back_r, front_r, top(front_r), top(back_r)], (0.85, 0.95, 1.0, 0.16))
    out = over(out, to_f(f.out()))
    e = Pic()
    e.line([top(back_l), top(back_r), top(front_r)], (1, 1, 1, 0.75), 2.2)
    e.line([back_r, top(back_r)], (1, 1, 1, 0.45), 1.6)
    e.line([front_r, top(front_r)], (1, 1, 1, 0.6), 2)
    out = over(out, to_f(e.out()))
    # a glowing rim on the hole
    g = Pic()
    g.line(hole + [hole[0]], neon, 3)
    out = screen_add(out, to_f(glow_of(g, 6)), 0.8)
    out = over(out, to_f(g.out()))
    # a small arrow sign above the chute
    a = Pic()
    cx, cy = (hole[0][0] + hole[1][0]) / 2, hole[0][1] - fence_h - 14
    a.poly([(cx - 12, cy - 8), (cx + 12, cy - 8), (cx, cy + 8)], light(t["accent"], 0.2) + (0.8,))
    out = screen_add(out, to_f(glow_of(a, 5)), 0.8)
    out = over(out, to_f(a.out()))
    return out


def _bulb_row(p, g, pts, cols, r=6.5, on=None):
    for i, (x, y) in enumerate(pts):
        c = cols[i % len(cols)]
        lit = True if on is None else on(i)
        if lit:
            g.circle(x, y, r * 1.4, c)
            p.circle(x, y, r + 2, dark(c, 0.6))
            p.circle(x, y, r, light(c, 0.35))
            p.circle(x - r * 0.3, y - r * 0.35, r * 0.35, (1, 1, 1, 0.9))
        else:
            p.circle(x, y, r + 2, (0.1, 0.08, 0.12))
            p.circle(x, y, r, dark(c, 0.55))


def frame(out, theme, bulbs_on=None, glow_k=1.0):
    """The cabinet around the glass: pillars, marquee band, control strip, bulbs."""
    t = THEMES[theme]
    neon, body = t["neon"], t["body"]
    p = Pic()
    gx0, gy0, gx1, gy1 = GLASS
    # body panels
    p.rect(0, 0, W, gy0, dark(body, 0.15))
    p.rect(0, 0, gx0, H, body)
    p.rect(0, gy1, W, H, dark(body, 0.2))
    p.rect(gx1, 0, W, H, dark(body, 0.35))
    # control strip: a calm brushed panel with a soft inset
    p.rrect(gx1 + 14, 92, W - 14, H - 14, 26, dark(body, 0.55), light(neon, 0.1) + (0.5,), 2)
    p.rrect(gx1 + 22, 100, W - 22, H - 22, 20, None, (1, 1, 1, 0.06), 2)
    # glass surround: rounded inner edge with a highlight
    p.rrect(gx0 - 10, gy0 - 8, gx1 + 10, gy1 + 10, 18, None, dark(body, 0.45), 10)
    p.rrect(gx0 - 4, gy0 - 3, gx1 + 4, gy1 + 4, 12, None, light(body, 0.35) + (0.8,), 2.5)
    # the rail
    p.rect(gx0 + 10, RAIL_Y - 6, gx1 - 10, RAIL_Y + 6, (0.55, 0.57, 0.62))
    p.rect(gx0 + 10, RAIL_Y - 6, gx1 - 10, RAIL_Y - 3, (0.85, 0.87, 0.9))
    p.rect(gx0 + 10, RAIL_Y + 4, gx1 - 10, RAIL_Y + 6, (0.3, 0.3, 0.35))
    # pillar stripes
    for yy in range(0, H, 36):
        p.poly([(0, yy), (gx0 - 12, yy + 14), (gx0 - 12, yy + 22), (0, yy + 8)], light(body, 0.08) + (0.5,))
    cols = [neon, t["accent"], light(neon, 0.5)]
    g = Pic()
    # a neon tube just inside the glass edge
    tube = [(gx0 + 7, gy0 + 30), (gx0 + 7, gy1 - 7), (gx1 - 7, gy1 - 7), (gx1 - 7, gy0 + 30)]
    g.line(tube, neon, 5)
    p.line(tube, light(neon, 0.55), 2.2)
    left = [(40, 104 + i * 50) for i in range(13)]
    bottom = [(150 + i * 50, 711) for i in range(19)]
    topl = [(20 + i * 40, 4) for i in range(32)]
    _bulb_row(p, g, left, cols, 9, bulbs_on)
    _bulb_row(p, g, bottom, cols, 4.5, bulbs_on)
    _bulb_row(p, g, topl, cols, 3.5, bulbs_on)
    strip_bulbs = [(W - 7, 120 + i * 40) for i in range(15)]
    _bulb_row(p, g, strip_bulbs, cols, 4, bulbs_on)
    fr = to_f(p.out())
    out = over(out, fr)
    gl = to_f(glow_of(g, 10))
    out = screen_add(out, gl, 1.3 * glow_k)
    out = screen_add(out, to_f(glow_of(g, 3)), 0.5 * glow_k)
    return out


def lights(out, theme, lamp_k=1.0):
    """Soft lamplight from the ceiling, a pool on the floor, glass sheen and the vignette."""
    t = THEMES[theme]
    lamp = t["lamp"]
    out = screen_add(out, radial(W, H, 620, 90, 560, 240, lamp, 0.22 * lamp_k, 1.5))
    out = screen_add(out, radial(W, H, 620, 560, 420, 120, lamp, 0.16 * lamp_k, 1.4))
    # cones from three lamps
    c = Pic()
    for lx in (330, 620, 910):
        c.poly([(lx - 30, 80), (lx + 30, 80), (lx + 150, 640), (lx - 150, 640)], lamp + (0.07,))
    out = screen_add(out, to_f(glow_of(c, 30)), lamp_k)
    # glass sheen at the top of the glass
    s = Pic()
    s.poly([(GLASS[0], GLASS[1]), (GLASS[2], GLASS[1]), (GLASS[2], GLASS[1] + 26), (GLASS[0], GLASS[1] + 40)], (1, 1, 1, 0.05))
    out = over(out, to_f(s.out()))
    return out


def background(theme, seed=1):
    out = interior(theme, seed)
    out = lights(out, theme)
    out = frame(out, theme)
    out = vignette(out, 0.45, cx=0.45, cy=0.5)
    return from_f(out).convert("RGB")
