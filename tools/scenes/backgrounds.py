#!/usr/bin/python3
"""Renders the eleven machine backgrounds (1280 x 720 JPEG, at most 300 KB each)."""
import multiprocessing
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cabinet import ORDER, THEMES, background  # noqa: E402
from draw import save_jpeg  # noqa: E402


def render(job):
    root, i, theme = job
    path = os.path.join(root, THEMES[theme]["out"])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    size, q = save_jpeg(background(theme, seed=11 + i), path)
    return "%-14s %s %d bytes (quality %d)" % (theme, THEMES[theme]["out"], size, q)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    only = sys.argv[2:] or ORDER
    jobs = [(root, i, t) for i, t in enumerate(ORDER) if t in only]
    with multiprocessing.Pool(min(len(jobs), os.cpu_count() or 1)) as pool:
        for line in pool.map(render, jobs):
            print(line)


if __name__ == "__main__":
    main()
