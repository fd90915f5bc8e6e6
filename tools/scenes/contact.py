#!/usr/bin/python3
"""Contact sheets of the backgrounds and of the intro frames, for looking at them (not shipped)."""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cabinet import ORDER, THEMES  # noqa: E402


def sheet(paths, labels, out, cols, tw=426, th=240):
    rows = (len(paths) + cols - 1) // cols
    img = Image.new("RGB", (cols * (tw + 8) + 8, rows * (th + 28) + 8), (24, 20, 30))
    d = ImageDraw.Draw(img)
    for i, (p, lab) in enumerate(zip(paths, labels)):
        x, y = 8 + (i % cols) * (tw + 8), 8 + (i // cols) * (th + 28)
        if os.path.exists(p):
            img.paste(Image.open(p).convert("RGB").resize((tw, th), Image.LANCZOS), (x, y))
        d.text((x + 4, y + th + 6), lab, fill=(230, 230, 240))
    img.save(out)
    print(out)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    outdir = os.path.join(root, "build-scenes")
    os.makedirs(outdir, exist_ok=True)
    sheet([os.path.join(root, THEMES[t]["out"]) for t in ORDER], ORDER, os.path.join(outdir, "backgrounds.png"), 3)
    frames = ["assets/intro_frames/f%02d.jpg" % i for i in range(1, 25)]
    sheet([os.path.join(root, f) for f in frames], [os.path.basename(f) for f in frames],
          os.path.join(outdir, "intro_frames.png"), 6, 320, 180)


if __name__ == "__main__":
    main()
