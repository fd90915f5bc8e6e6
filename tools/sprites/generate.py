"""Renders every stuffie sprite (and the claw) into assets/sprites/.

usage: generate.py [--out DIR] [--sheet DIR] [--no-claw] [name ...]
"""

import argparse
import multiprocessing as mp
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common  # noqa: E402
import plush  # noqa: E402
__import__("set_classic")  # registers the classic set; the others follow

for _mod in ("set_holiday", "set_dino", "set_ocean", "set_space", "set_heroes", "set_spooky", "set_galaxy",
             "set_super"):
    try:
        __import__(_mod)
    except ModuleNotFoundError as e:
        if e.name != _mod:
            raise

MAX_BYTES = 100 * 1024
TARGET_BYTES = 64 * 1024


def render(name):
    fn, w, h, _ = common.REGISTRY[name]
    s = plush.Sprite(w, h, seed=common.stable_seed(name))
    opts = fn(s) or {}
    img = s.finish(**opts)
    return img


def _posterize(img, q):
    """Rounds the colour channels to steps of q (coarser in fully transparent pixels, whose colour
    only matters where bilinear filtering reaches across the edge). The fabric noise dithers the
    steps away."""
    a = np.asarray(img).copy()
    opaque = a[..., 3] > 0
    for step, sel in ((q, opaque), (32, ~opaque)):
        c = a[..., :3][sel].astype(np.int32)
        a[..., :3][sel] = np.clip((c // step) * step + step // 2, 0, 255).astype(np.uint8)
    return Image.fromarray(a, "RGBA")


def save_png(img, path):
    """Straight RGBA (the game filters straight alpha). Aims at TARGET_BYTES with steps the eye
    does not see (up to 8 levels), and goes coarser only to stay within MAX_BYTES."""
    for q in (1, 4, 6, 8, 10, 12, 16):
        im = img if q == 1 else _posterize(img, q)
        im.save(path, optimize=True)
        if shutil.which("optipng"):
            subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", path], check=False)
        n = os.path.getsize(path)
        if n <= TARGET_BYTES or (q >= 8 and n <= MAX_BYTES):
            break
    return os.path.getsize(path)


def job(args):
    name, out = args
    img = render(name)
    path = os.path.join(out, name + ".png")
    n = save_png(img, path)
    return name, img.size, n


from PIL import Image  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=None)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("names", nargs="*")
    a = ap.parse_args()
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out = a.out or os.path.join(root, "assets", "sprites")
    os.makedirs(out, exist_ok=True)
    names = a.names or list(common.REGISTRY)
    with mp.Pool(min(a.jobs, len(names))) as pool:
        for name, size, n in pool.imap_unordered(job, [(nm, out) for nm in names]):
            flag = "" if n <= MAX_BYTES else "  OVER BUDGET"
            print(f"{name:22s} {size[0]:4d} x {size[1]:4d}  {n / 1024:6.1f} KB{flag}")


if __name__ == "__main__":
    main()
