"""The stuffie types per machine, with their sprite names, in catalogue order."""

MACHINES = [
    ("classic", ["dino", "jack", "bear", "dolphin", "octopus", "squishy", "bunny", "star"]),
    ("holiday", ["santa_dino", "reindeer", "snowman", "polar_bear", "gingerbread", "penguin"]),
    ("dino", ["trex", "dino_egg", "triceratops", "stego", "brachio", "ptero"]),
    ("ocean", ["narwhal", "shark", "whale", "turtle", "crab", "jellyfish"]),
    ("space", ["astro_bear", "ufo", "rocket", "saturn", "alien", "moon"]),
    ("heroes", ["web_slinger", "armor_flyer", "dark_knight", "cape_flyer", "lightning_girl", "shield_kid"]),
    ("spooky", ["spooky_jack", "pumpkin_ghost", "little_witch", "howly_werewolf", "vamp_bat", "boo_ghost",
                "mummy_teddy", "zombie", "frankie"]),
    ("galaxy", ["laser_knight", "shadow_lord", "star_hopper", "space_trooper", "beep_bot", "furry_pilot"]),
    ("heroes_super", [("gold_cape_flyer", "gold_caped_hero"), "gold_super_kid", "gold_blond_hero"]),
    ("spooky_super", [("moon_jack", "moon_skeleton"), "moon_witch", "moon_zombie", "moon_round_ghost",
                      "moon_sheet_ghost", "moon_pumpkin_top", "moon_pumpkin_low"]),
    ("galaxy_super", [("glow_laser_knight", "glow_space_knight"), ("glow_star_hopper", "glow_star_ship"),
                      ("glow_space_trooper", "glow_trooper_low"), ("glow_trooper_buddy", "glow_trooper_top"),
                      ("glow_beep_bot", "glow_round_droid")]),
]


def sprites():
    """(machine id, type id, sprite name) for all 68 types."""
    out = []
    for mid, types in MACHINES:
        for t in types:
            tid, name = t if isinstance(t, tuple) else (t, t)
            out.append((mid, tid, name))
    return out
