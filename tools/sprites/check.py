"""Checks the generated sprites: every catalogue sprite present, RGBA, transparent corners,
standing on the bottom edge, within the size budget; the claw pictures cut to their geometry.

usage: check.py SPRITE_DIR   (exit status 1 on any fault)
"""

import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

MAX_BYTES = 100 * 1024
CUT = 126


def main():
    d = sys.argv[1]
    faults = []
    total = 0
    for mid, tid, name in catalogue.sprites():
        p = os.path.join(d, name + ".png")
        if not os.path.exists(p):
            faults.append(f"{name}: missing")
            continue
        n = os.path.getsize(p)
        total += n
        im = Image.open(p)
        if im.mode != "RGBA":
            faults.append(f"{name}: mode {im.mode}")
            continue
        a = np.asarray(im)[..., 3]
        h, w = a.shape
        if n > MAX_BYTES:
            faults.append(f"{name}: {n} bytes")
        if not 300 <= h <= 340:
            faults.append(f"{name}: height {h}")
        if a[0, 0] or a[0, -1] or a[-1, 0] or a[-1, -1]:
            faults.append(f"{name}: corner not transparent")
        rows = np.nonzero(a.max(axis=1) > 0)[0]
        solid = np.nonzero(a.max(axis=1) >= 128)[0]
        if h - 1 - rows.max() > 1:
            faults.append(f"{name}: lowest drawn row {rows.max()} of {h}")
        if h - 1 - solid.max() > 4:
            faults.append(f"{name}: lowest solid row {solid.max()} of {h}")
    for n in ("claw", "claw_hub", "claw_left", "claw_right"):
        if not os.path.exists(os.path.join(d, n + ".png")):
            faults.append(f"{n}: missing")
    if not faults:
        W, H = Image.open(os.path.join(d, "claw.png")).size
        for n, size in (("claw_hub", (W, H)), ("claw_left", (W // 2, H - CUT)), ("claw_right", (W // 2, H - CUT))):
            im = Image.open(os.path.join(d, n + ".png"))
            if im.size != size or im.mode != "RGBA":
                faults.append(f"{n}: {im.size} {im.mode}, expected {size} RGBA")
    for f in faults:
        print("FAULT", f)
    print(f"{len(catalogue.sprites())} stuffie sprites, {total / 1024 / 1024:.2f} MB, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
