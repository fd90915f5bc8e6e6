#!/usr/bin/python3
"""The desktop icon at the hicolor theme's sizes, scaled down from assets/icon_1024.png.

Writes dist/icons/<n>x<n>/grabbleton.png. Scaling works on premultiplied alpha, so the
transparent corners leave no dark fringe; the PNGs carry no timestamp or other metadata,
so the same picture gives the same bytes again.
"""
import os
import sys

from PIL import Image

SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def main(root):
    src = Image.open(os.path.join(root, "assets", "icon_1024.png")).convert("RGBA")
    premul = src.convert("RGBa")
    for n in SIZES:
        out_dir = os.path.join(root, "dist", "icons", f"{n}x{n}")
        os.makedirs(out_dir, exist_ok=True)
        small = premul.resize((n, n), Image.LANCZOS, reducing_gap=None).convert("RGBA")
        small.save(os.path.join(out_dir, "grabbleton.png"), optimize=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
