"""Contact sheet of the sprites: names on a dark and a light half, and each at icon size.

usage: contact_sheet.py SPRITE_DIR OUT.png [name ...]
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

CELL_W, CELL_H = 190, 230
PIC_H = 175


def font(size):
    for p in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",):
        if os.path.exists(p):
            return ImageFont.truetype(p, size)
    return ImageFont.load_default()


def fit(img, h):
    w = max(1, round(img.width * h / img.height))
    return img.resize((w, h), Image.LANCZOS)


def main():
    src, out = sys.argv[1], sys.argv[2]
    only = sys.argv[3:]
    items = [(m, t, n) for m, t, n in catalogue.sprites() if not only or n in only or m in only]
    cols = 8
    rows = (len(items) + cols - 1) // cols
    W = cols * CELL_W
    H = rows * CELL_H
    sheet = Image.new("RGB", (W, H * 2), (0, 0, 0))
    d = ImageDraw.Draw(sheet)
    f = font(13)
    for half, (bg, fg) in enumerate((((34, 18, 48), (240, 230, 255)), ((236, 232, 224), (40, 30, 50)))):
        y0 = half * H
        d.rectangle([0, y0, W, y0 + H], fill=bg)
        for i, (mid, tid, name) in enumerate(items):
            cx = (i % cols) * CELL_W
            cy = y0 + (i // cols) * CELL_H
            p = os.path.join(src, name + ".png")
            if not os.path.exists(p):
                continue
            im = Image.open(p).convert("RGBA")
            big = fit(im, PIC_H)
            if big.width > CELL_W - 60:
                big = big.resize((CELL_W - 60, round(big.height * (CELL_W - 60) / big.width)), Image.LANCZOS)
            sheet.paste(big, (cx + 4, cy + 8 + PIC_H - big.height), big)
            ic = fit(im, 42)
            if ic.width > 34:
                ic = ic.resize((34, max(1, round(ic.height * 34 / ic.width))), Image.LANCZOS)
            sheet.paste(ic, (cx + CELL_W - 44, cy + 8 + PIC_H - ic.height), ic)
            d.text((cx + 6, cy + PIC_H + 14), f"{name}", fill=fg, font=f)
            d.text((cx + 6, cy + PIC_H + 30), f"[{mid}]", fill=fg, font=font(11))
    sheet.save(out)
    print(out, sheet.size)


if __name__ == "__main__":
    main()
