#!/usr/bin/python3
"""Renders the intro's 24 still frames and the three cutscene videos.

usage: intro.py ROOT [frames] [intro] [tokens] [to_machine]
The videos are rendered frame by frame at FPS and encoded to Ogg Theora with
ffmpeg, without sound. Needs the machine backgrounds to exist already.
"""
import math
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image  # noqa: E402

import props  # noqa: E402
import story  # noqa: E402
from draw import H, W, Pic, from_f, over, radial, save_jpeg, screen_add, to_f, vignette  # noqa: E402
from story import blend, camera, ease  # noqa: E402

FPS = 24
INTRO_SEC = 13.0
ALL_LIT = [1, 1, 1, 1, 1]
# where the irises open, in view units
DOOR = (640, 400)
PINK_MACHINE = (590, 390)
WON = (640, 420)


def lits_at(t):
    return [ease((t - (3.0 + 0.4 * k)) / 0.25) for k in range(5)]


def wide(t, hearts=0.0):
    return story.interior(t, ALL_LIT, hearts)


def intro_frame(T):
    """The intro video's picture at T seconds."""
    def ext(T):
        z = 1 + 0.35 * ease(T / 3.0)
        # lit from the first frame, the picture the tap screen shows, so the video opens on it
        return camera(story.exterior(T, 1.0), z, 640, 470)

    def inside(T):
        k = ease((T - 2.6) / 3.0)
        return camera(story.interior(T, lits_at(T)), 1.12, 500 + 280 * k, 360)

    def close(T):
        k = ease((T - 5.3) / 4.4)
        return camera(story.closeup(T - 5.3), 1.0 + 0.08 * k, 600, 420)

    def hugging(T):
        T = max(T, 9.7)  # the heart opens on its first frame
        k = ease((T - 9.7) / 2.3)
        return camera(story.hug(T - 9.7, min(1.0, (T - 9.7) * 1.5)), 1.1 - 0.1 * k, 640, 360)

    def end(T):
        k = ease((T - 11.6) / 1.4)
        return camera(wide(T, 1 - k), 1.12 - 0.12 * k, 640, 360)

    # the scenes change through soft irises that open on the next scene where the camera
    # is heading (the door, the pink machine, the won bear); no cross-fades, no white-out
    if T < 2.6:
        return ext(T)
    if T < 3.0:
        return story.iris(ext(T), inside(T), (T - 2.6) / 0.4, *DOOR, feather=140)
    if T < 5.3:
        return inside(T)
    if T < 5.6:
        return story.iris(inside(T), close(T), (T - 5.3) / 0.3, *PINK_MACHINE)
    if T < 9.5:
        return close(T)
    if T < 9.9:
        pic = story.iris(close(T), hugging(T), (T - 9.5) / 0.4, *WON, shape="heart")
    else:
        pic = hugging(T)
    if T < 10.3:
        pic = story.sparkle_burst(pic, (T - 9.4) / 0.9, *WON)
    if T < 11.6:
        return pic
    if T < 12.1:
        return story.iris(hugging(T), end(T), (T - 11.6) / 0.5)
    return end(T)


def still(i):
    """Still frame i (1..24) of the slideshow."""
    if i <= 4:
        z = [1.0, 1.08, 1.18, 1.3][i - 1]
        return camera(story.exterior(1.5 + 0.4 * i, 1.0), z, 640, 470)
    if i <= 8:
        lits = [[0] * 5, [1, 0, 0, 0, 0], [1, 1, 1, 0, 0], ALL_LIT][i - 5]
        return camera(story.interior(i * 0.37, lits), 1.12, 500 + 70 * (i - 5), 360)
    if i <= 15:
        t = [0.4, 1.2, 1.9, 2.3, 2.9, 3.5, 4.05][i - 9]
        return camera(story.closeup(t), 1.0 + 0.01 * (i - 9), 600, 420)
    if i == 16:
        pic = story.iris(camera(story.closeup(4.3), 1.07, 600, 420), story.hug(0.1, 0.3), 0.55, *WON, shape="heart")
        return story.sparkle_burst(pic, 0.4, *WON)
    if i <= 19:
        t = [0.4, 1.0, 1.6][i - 17]
        return camera(story.hug(t, 1.0), 1.06 - 0.02 * (i - 17), 640, 360)
    if i == 20:
        return wide(0.0)
    return camera(wide(0.5 * (i - 20), 0.25 * (i - 20)), 1.0 + 0.03 * (i - 20), 640, 360)


# ---------------------------------------------------------------- tokens

def tokens_frame(T, n=10, dur=4.0):
    """Ten golden tokens drop one by one into a glowing coin slot and fill the row of sockets
    below it; a bear cheers when all ten are in."""
    out = story._hug_backdrop().copy()
    out[..., :3] *= 0.55
    p = Pic()
    g = Pic()
    # the cabinet front with chasing bulbs
    p.rrect(330, 150, 950, 650, 40, (0.42, 0.08, 0.36))
    p.rrect(346, 166, 934, 634, 32, None, (1, 0.55, 0.85, 0.6), 4)
    per = 2 * (588 + 468)
    for i in range(44):
        d = per * i / 44
        if d < 588:
            x, y = 346 + d, 166
        elif d < 1056:
            x, y = 934, 166 + d - 588
        elif d < 1644:
            x, y = 934 - (d - 1056), 634
        else:
            x, y = 346, 634 - (d - 1644)
        on = (i + int(T * 10)) % 3 != 0
        c = (1, 0.85, 0.35) if i % 2 else (1, 0.45, 0.75)
        p.circle(x, y, 6, c if on else (0.35, 0.2, 0.28))
        if on:
            g.circle(x, y, 9, c)
    props.heart(p, 640, 215, 26, (1, 0.4, 0.65))
    props.heart(g, 640, 215, 30, (1, 0.4, 0.65))
    p.rrect(540, 262, 740, 342, 30, (0.18, 0.04, 0.2))
    p.rrect(590, 290, 690, 314, 10, (0.02, 0.0, 0.04))
    g.rrect(586, 286, 694, 318, 12, None, (1, 0.85, 0.3), 5)
    p.rrect(586, 286, 694, 318, 12, None, (1, 0.92, 0.6), 2)
    landed = 0
    falling = []
    for k in range(n):
        t0 = 0.25 + k * 0.3
        u = (T - t0) / 0.45
        if u >= 1:
            landed += 1
        elif u >= 0:
            x = 640 + 140 * math.sin(k * 2.1) * (1 - ease(u))
            y = -60 + (302 + 60) * u * u
            falling.append((x, y, math.cos(T * 9 + k)))
    for k in range(n):  # the sockets, filling up
        x = 415 + k * 50
        p.circle(x, 520, 19, (0.15, 0.03, 0.15))
        if k < landed:
            props.token(p, x, 520, 16)
            g.circle(x, 520, 18, (1, 0.85, 0.3))
    out = over(out, to_f(p.out()))
    out = screen_add(out, to_f(story.glow_of(g, 12)), 1.2)
    f = Pic()
    for x, y, sq in falling:
        props.token(f, x, y, 34, sq)
    full = T - (0.25 + (n - 1) * 0.3 + 0.45)
    hop = 28 * abs(math.sin(full * 9)) if full > 0 else 0
    props.plush(f, "bear", 1080, 690 - hop, 230)
    out = over(out, to_f(f.out()))
    if full > 0:
        k = min(1.0, full / 0.4)
        out = screen_add(out, radial(W, H, 640, 400, 520, 300, (1, 0.85, 0.4), 0.45 * k * (1 - max(0, full - 0.5))))
        s = Pic()
        for i in range(12):
            a = i / 12 * 2 * math.pi
            d = 120 + 260 * min(1.0, full / 0.6)
            s.star(640 + d * math.cos(a), 400 + 0.7 * d * math.sin(a), 14, (1, 0.95, 0.6, max(0.0, 1 - full / 0.9)), points=4,
                   inner=0.3)
        out = over(out, to_f(s.out()))
    return from_f(vignette(out, 0.5)).convert("RGB")


# ---------------------------------------------------------------- to the machine

def to_machine_frame(T, dur=3.0):
    """The camera glides from the row of machines into the classic machine's glass, which then
    becomes the play field."""
    k = ease(T / 2.2)
    z = 1 + 2.3 * k
    img = story.interior(T, ALL_LIT, zoom=z, focus=(640, 150 + 0.93 * 200))
    if T > 1.9:
        bg = Image.open(os.path.join(story.ROOT, "assets/bg_machine.jpg")).convert("RGB")
        u = ease((T - 1.9) / 0.6)
        img = blend(img, camera(bg, 1.25 - 0.25 * u, 600, 380), u)
    return img


# ---------------------------------------------------------------- output

def _render(job):
    kind, idx, T, path = job
    img = {"intro": intro_frame, "tokens": tokens_frame, "to_machine": to_machine_frame}[kind](T)
    img.save(path, "PNG", compress_level=1)
    return idx


def _still_job(job):
    root, i = job
    path = os.path.join(root, "assets/intro_frames/f%02d.jpg" % i)
    size, q = save_jpeg(still(i), path, 280_000)
    return "f%02d.jpg %d bytes (quality %d)" % (i, size, q)


def video(root, kind, seconds, bitrate):
    tmp = tempfile.mkdtemp(prefix="grab_" + kind)
    try:
        n = int(round(seconds * FPS))
        jobs = [(kind, i, i / FPS, os.path.join(tmp, "%04d.png" % i)) for i in range(n)]
        with multiprocessing.Pool(os.cpu_count() or 2) as pool:
            for _ in pool.imap_unordered(_render, jobs, chunksize=2):
                pass
        out = os.path.join(root, "cutscenes", kind + ".ogv")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        # two passes spread the bits over the whole clip, so the first key frame is not starved
        base = ["ffmpeg", "-loglevel", "error", "-y", "-framerate", str(FPS), "-i", os.path.join(tmp, "%04d.png"), "-an",
                "-c:v", "libtheora", "-b:v", bitrate, "-pix_fmt", "yuv420p", "-g", "48", "-passlogfile",
                os.path.join(tmp, "pass")]
        subprocess.run(base + ["-pass", "1", "-f", "ogg", os.devnull], check=True)
        subprocess.run(base + ["-pass", "2", out], check=True)
        print("%s %d frames, %d bytes" % (out, n, os.path.getsize(out)))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else story.ROOT
    what = sys.argv[2:] or ["frames", "intro", "tokens", "to_machine"]
    if "frames" in what:
        os.makedirs(os.path.join(root, "assets/intro_frames"), exist_ok=True)
        with multiprocessing.Pool(os.cpu_count() or 2) as pool:
            for line in pool.map(_still_job, [(root, i) for i in range(1, 25)]):
                print(line)
    if "intro" in what:
        video(root, "intro", INTRO_SEC, "3000k")
    if "tokens" in what:
        video(root, "tokens", 4.0, "600k")
    if "to_machine" in what:
        video(root, "to_machine", 3.0, "1000k")


if __name__ == "__main__":
    main()
