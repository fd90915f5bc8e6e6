"""Pile preview: a machine's stuffies at their in-game height on a floor, with shadows,
plus one machine's sheet at a larger scale and its menu-card icons at 34 x 42.

usage: preview.py SPRITE_DIR OUT_DIR
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

PLUSH_PX = 175.0
SIZES = {}


def load_sizes():
    # drawing sizes of the types, as the game uses them
    table = """dino 1.0 jack 1.0 bear 1.05 dolphin 0.85 octopus 0.9 squishy 0.75 bunny 1.0 star 0.85
    santa_dino 1.0 reindeer 1.0 snowman 1.05 polar_bear 1.0 gingerbread 0.9 penguin 0.9
    trex 1.0 dino_egg 0.9 triceratops 0.9 stego 0.9 brachio 1.05 ptero 0.9
    narwhal 0.85 shark 0.85 whale 0.9 turtle 0.85 crab 0.85 jellyfish 0.95
    astro_bear 1.0 ufo 0.85 rocket 1.0 saturn 0.8 alien 1.0 moon 0.9
    web_slinger 1 armor_flyer 1 dark_knight 1 cape_flyer 1 lightning_girl 1 shield_kid 1
    spooky_jack 1 pumpkin_ghost 0.9 little_witch 1 howly_werewolf 1 vamp_bat 0.95 boo_ghost 0.9 mummy_teddy 1 zombie 1 frankie 1
    laser_knight 1 shadow_lord 1 star_hopper 0.9 space_trooper 1 beep_bot 0.9 furry_pilot 1
    gold_caped_hero 1 gold_super_kid 1 gold_blond_hero 0.8
    moon_skeleton 1 moon_witch 1 moon_zombie 1 moon_round_ghost 0.95 moon_sheet_ghost 0.9 moon_pumpkin_top 0.8 moon_pumpkin_low 0.8
    glow_space_knight 1 glow_star_ship 0.95 glow_trooper_low 1 glow_trooper_top 1 glow_round_droid 0.9"""
    t = table.split()
    for i in range(0, len(t), 2):
        SIZES[t[i]] = float(t[i + 1])


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    load_sizes()
    by_machine = {}
    for mid, tid, name in catalogue.sprites():
        by_machine.setdefault(mid, []).append(name)
    for mid, names in by_machine.items():
        W = 1280
        H = 330
        im = Image.new("RGBA", (W, H), (52, 30, 78, 255))
        d = ImageDraw.Draw(im)
        d.rectangle([0, 220, W, H], fill=(92, 60, 120, 255))
        x = 20
        ds = 1.0
        for k, n in enumerate(names):
            p = os.path.join(src, n + ".png")
            if not os.path.exists(p):
                continue
            t = Image.open(p).convert("RGBA")
            h = int(PLUSH_PX * ds * SIZES.get(n, 1.0))
            w = int(h * t.width / t.height)
            base_y = 290
            sh = Image.new("RGBA", (W, H), (0, 0, 0, 0))
            ImageDraw.Draw(sh).ellipse([x + w / 2 - 0.48 * w, base_y - 4 - 14, x + w / 2 + 0.48 * w, base_y - 4 + 14],
                                       fill=(38, 0, 51, 115))
            im = Image.alpha_composite(im, sh.filter(ImageFilter.GaussianBlur(4)))
            tt = t.resize((w, h), Image.BILINEAR)
            im.alpha_composite(tt, (int(x), int(base_y + 10 - h)))
            x += w + 8
        # icons as on the menu card, at 34 x 42
        ix = W - 3 * 40 - 10
        for k, idx in enumerate((0, 2, 1)):
            n = names[idx % len(names)]
            t = Image.open(os.path.join(src, n + ".png")).convert("RGBA")
            sc = min(34 / t.width, 42 / t.height)
            ic = t.resize((max(1, int(t.width * sc)), max(1, int(t.height * sc))), Image.BILINEAR)
            im.alpha_composite(ic, (ix + k * 27 + (34 - ic.width) // 2, 20 + (42 - ic.height) // 2))
        im.convert("RGB").save(os.path.join(out, f"pile_{mid}.png"))
    print("ok")


if __name__ == "__main__":
    main()
