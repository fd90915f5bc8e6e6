#!/usr/bin/python3
"""Measures how sharply a video's brightness changes, as a check against flashes.

usage: brightness.py VIDEO [VIDEO ...] [--limit 0.5] [--window 0.333] [--csv OUT.csv]

Decodes every frame with ffmpeg into grey (BT.601 luma, 0..255) and reports:
  - the largest change of mean brightness from one frame to the next,
  - the largest swing of mean brightness (highest minus lowest) within any window of
    --window seconds,
  - the brightest frame's mean and the brightest single pixel level reached,
  - when the first picture shows: the first frame's time stamp and its mean brightness.
Changes are given in luma levels and as a fraction of the full range (255). The exit status
is 1 when a swing within the window exceeds --limit of the range, so it can guard a build.
Needs ffmpeg and python3-numpy.
"""

import argparse
import json
import subprocess
import sys

import numpy as np

SAMPLE_W, SAMPLE_H = 160, 90  # means over a small picture are the same to well under a level


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,avg_frame_rate,r_frame_rate,start_time", "-of", "json", path],
                         check=True, capture_output=True, text=True).stdout
    st = json.loads(out)["streams"][0]
    num, den = (int(v) for v in st["avg_frame_rate"].split("/"))
    if not num or not den:  # Ogg leaves the average out
        num, den = (int(v) for v in st["r_frame_rate"].split("/"))
    start = float(st.get("start_time") or 0.0)
    return st["width"], st["height"], num / den, start


def lumas(path):
    """Mean and peak luma of every decoded frame, in presentation order."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-an", "-vf",
                          f"scale={SAMPLE_W}:{SAMPLE_H}:flags=area,format=gray", "-f", "rawvideo", "-"],
                         check=True, capture_output=True).stdout
    frames = np.frombuffer(raw, np.uint8).reshape(-1, SAMPLE_H, SAMPLE_W).astype(np.float64)
    return frames.mean(axis=(1, 2)), frames.max(axis=(1, 2))


def window_swing(mean, n):
    """Largest (max - min) of the mean over any n consecutive frames, and where it starts."""
    best, at = 0.0, 0
    for i in range(len(mean)):
        w = mean[i : i + n]
        d = float(w.max() - w.min())
        if d > best:
            best, at = d, i
    return best, at


def report(path, limit, window, csv):
    w, h, fps, start = probe(path)
    mean, peak = lumas(path)
    step = np.abs(np.diff(mean)) if len(mean) > 1 else np.zeros(1)
    i_step = int(step.argmax())
    n = max(2, int(round(window * fps)) + 1)  # frames spanning the window
    swing, i_sw = window_swing(mean, n)
    print(f"{path}: {w}x{h}, {len(mean)} frames at {fps:g} fps ({len(mean) / fps:.2f} s)")
    print(f"  first frame at {start:.3f} s, mean {mean[0]:.1f}")
    print(f"  largest frame-to-frame change: {step[i_step]:.1f} levels ({step[i_step] / 255:.1%}) "
          f"at {(i_step + 1) / fps:.2f} s")
    print(f"  largest swing within {window:.3f} s: {swing:.1f} levels ({swing / 255:.1%}) "
          f"from {i_sw / fps:.2f} s")
    print(f"  brightest frame mean {mean.max():.1f} at {int(mean.argmax()) / fps:.2f} s; "
          f"median frame mean {np.median(mean):.1f}; brightest pixel {peak.max():.0f}")
    if csv:
        with open(csv, "w") as f:
            f.write("frame,seconds,mean,peak\n")
            for i, (m, p) in enumerate(zip(mean, peak)):
                f.write(f"{i},{i / fps:.4f},{m:.2f},{p:.0f}\n")
    ok = swing <= limit * 255
    if not ok:
        print(f"  OVER LIMIT: swing above {limit:.0%} of the range")
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("videos", nargs="+")
    ap.add_argument("--limit", type=float, default=0.5, help="allowed swing within the window, 0..1")
    ap.add_argument("--window", type=float, default=1 / 3, help="window in seconds")
    ap.add_argument("--csv", default=None, help="per-frame table (only with one video)")
    a = ap.parse_args()
    ok = all([report(v, a.limit, a.window, a.csv if len(a.videos) == 1 else None) for v in a.videos])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
