#!/usr/bin/python3
"""The app icon: a claw lifting a teddy bear in a glowing rounded square (1024 x 1024 RGBA)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

import props  # noqa: E402
from draw import Pic, glow_of, over, radial, screen_add, to_f, from_f, vgrad  # noqa: E402

S = 1024


def icon():
    out = vgrad(S, S, [(0, (1.0, 0.5, 0.78)), (0.55, (0.62, 0.25, 0.85)), (1, (0.3, 0.12, 0.6))])
    out = screen_add(out, radial(S, S, 512, 560, 430, 430, (1, 0.9, 0.6), 0.55, 1.6))
    # rays behind the bear
    rays = Pic(S, S)
    for k in range(16):
        a = k / 16 * 2 * math.pi
        rays.poly([(512, 600), (512 + 900 * math.cos(a), 600 + 900 * math.sin(a)),
                   (512 + 900 * math.cos(a + 0.14), 600 + 900 * math.sin(a + 0.14))], (1, 1, 1, 0.07))
    out = over(out, to_f(rays.out()))
    p = Pic(S, S)
    # a little pile below
    props.plush(p, "squishy", 200, 1010, 230, props.squishy)
    props.plush(p, "star", 830, 1005, 240, props.star)
    # the bear, held by the claw (the game's own pictures when they are there)
    if props.load_sprite("claw") is not None:
        ds = 2.0
        props.plush(p, "bear", 512, 905, 500)
        props.game_claw(p, (512, 130), ds, 0.55, 0.0, rail_y=-200)
    else:
        props.bear(p, 512, 1000, 520)
        props.claw(p, 512, 230, -60, 3.1, 0.45)
    # sparkles and hearts
    for x, y, r in ((170, 250, 34), (860, 300, 40), (800, 130, 22), (240, 470, 22)):
        p.star(x, y, r, (1, 1, 0.85), points=4, inner=0.3)
    props.heart(p, 820, 520, 52, (1, 0.35, 0.55))
    props.heart(p, 210, 640, 40, (1, 0.45, 0.65))
    g = glow_of(p, 18)
    out = screen_add(out, to_f(g), 0.35)
    out = over(out, to_f(p.out()))
    # glossy top
    gl = Pic(S, S)
    gl.ellipse(512, 40, 620, 250, (1, 1, 1, 0.12))
    out = over(out, to_f(gl.out()))
    img = from_f(out)
    # rounded-square mask, smoothed by drawing it large
    m = Image.new("L", (S * 4, S * 4), 0)
    ImageDraw.Draw(m).rounded_rectangle([8, 8, S * 4 - 9, S * 4 - 9], radius=220 * 4, fill=255)
    m = m.resize((S, S), Image.LANCZOS)
    arr = np.asarray(img).copy()
    arr[..., 3] = np.asarray(m)
    # a soft white rim
    rim = Image.new("L", (S * 4, S * 4), 0)
    ImageDraw.Draw(rim).rounded_rectangle([8, 8, S * 4 - 9, S * 4 - 9], radius=220 * 4, outline=255, width=44)
    rim = np.asarray(rim.resize((S, S), Image.LANCZOS)).astype(np.float32)[..., None] / 255 * 0.55
    arr[..., :3] = (arr[..., :3] * (1 - rim) + 255 * rim).astype(np.uint8)
    return Image.fromarray(arr, "RGBA")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    path = os.path.join(root, "assets/icon_1024.png")
    icon().save(path, optimize=True)
    print("%s %d bytes" % (path, os.path.getsize(path)))


if __name__ == "__main__":
    main()
