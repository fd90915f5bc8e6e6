#!/usr/bin/env python3
"""Composes and renders the game's two music loops as 16-bit stereo WAV.

  menu:  "menu_cute_tune"       C major, 120 bpm, 32 bars (64 s): bright, bouncy
  game:  "gameplay_cozy_puzzle" F major, 84 bpm, 32 bars (91.4 s): cozy, calm

Usage: compose.py OUT_DIR [menu|game ...]
Each loop is rendered with its tail (reverb, echoes, ringing notes) wrapped
onto its start, so it repeats without a seam. Both are brought to the same
loudness. The numbers it prints are the render's own measurements.
"""

import os
import sys
import wave

import numpy as np

import synth as S
from synth import note

TARGET_LUFS = -16.0


def parse_bar(text):
    """'E5:.5 G5:1 r:1' -> [(midi or None, beats), ...]"""
    out = []
    for tok in text.split():
        name, beats = tok.split(":")
        out.append((None if name == "r" else note(name), float(beats)))
    total = sum(b for _, b in out)
    assert abs(total - 4.0) < 1e-9, (text, total)
    return out


def play_line(tr, bus, bars, first_bar, voice, pan, gain=1.0, legato=0.92):
    """Plays a melody given bar by bar from `first_bar`."""
    for i, bar in enumerate(bars):
        beat = 4.0 * (first_bar + i)
        for m, beats in parse_bar(bar):
            if m is not None:
                dur = beats * tr.beat / S.SR * legato
                tr.place(bus, voice(S.midi_hz(m), dur, tr.human(0.06)), beat, pan, gain)
            beat += beats


def write_wav(path, stereo):
    rng = np.random.default_rng(99)
    dither = (rng.random(stereo.shape) - rng.random(stereo.shape)) / 32768.0
    pcm = np.clip(np.round((stereo + dither) * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(S.SR)
        w.writeframes(pcm.T.tobytes())


def finish(tr, mix_plan, reverb_size, reverb_wet, echo_beats, echo_fb, echo_wet, echo_buses):
    """Mixes the buses, adds the room, wraps the tail onto the start and
    brings the loop to the target loudness."""
    dry = np.zeros((2, tr.length + tr.tail))
    for name, gain in mix_plan.items():
        if name in tr.buses:
            dry += gain * tr.buses[name]
    # The balance, as loudness of each part against the whole dry mix.
    whole = S.loudness(dry)
    parts = ", ".join(f"{name} {S.loudness(gain * tr.buses[name]) - whole:+.1f}"
                      for name, gain in mix_plan.items() if name in tr.buses)
    print(f"  balance (LU against the dry mix): {parts}", file=sys.stderr)
    echo_in = sum(mix_plan[b] * tr.buses[b] for b in echo_buses if b in tr.buses)
    wet_echo = S.echo(echo_in, echo_beats * tr.beat, echo_fb)
    full = dry + echo_wet * wet_echo
    full = full + reverb_wet * S.reverb(full, reverb_size)
    loop = full[:, : tr.length].copy()
    loop[:, : tr.tail] += full[:, tr.length:]
    loop -= loop.mean(axis=1, keepdims=True)
    gain = 10 ** ((TARGET_LUFS - S.loudness(loop)) / 20)
    loop = S.soft_limit(loop * gain)
    return loop


# ---- "menu": bright, bouncy, cute --------------------------------------------

MENU_VOICING = {
    "C": ["C4", "E4", "G4"], "G": ["B3", "D4", "G4"], "Am": ["C4", "E4", "A4"],
    "F": ["C4", "F4", "A4"], "Em": ["B3", "E4", "G4"], "Dm": ["D4", "F4", "A4"],
}
MENU_ROOT = {"C": "C3", "G": "G2", "Am": "A2", "F": "F2", "Em": "E2", "Dm": "D2"}

MENU_CHORDS = (
    ["C", "F", "C", "G"]                              # intro
    + ["C", "G", "Am", "F", "C", "G", "Am", "F"]      # A
    + ["F", "G", "Em", "Am", "Dm", "G", "C", "C"]     # B
    + ["C", "G", "Am", "F", "C", "G", "Am", "F"]      # A'
    + ["Am", "F", "C", "G"]                           # bridge, back to the intro
)

MENU_A = [
    "E5:.5 G5:.5 C6:1 G5:.5 E5:.5 G5:1",
    "D5:.5 G5:.5 B5:1 A5:.5 G5:.5 D5:1",
    "C5:.5 E5:.5 A5:1 G5:.5 E5:.5 C5:.5 E5:.5",
    "F5:1 A5:.5 G5:.5 F5:1 r:1",
    "E5:.5 G5:.5 C6:1 D6:.5 C6:.5 G5:1",
    "B5:.5 A5:.5 G5:1 D5:.5 E5:.5 G5:1",
    "A5:1 G5:.5 E5:.5 C6:1 A5:1",
    "A5:1.5 G5:.5 F5:1 r:1",
]
MENU_B = [
    "C6:.5 A5:.5 F5:.5 A5:.5 C6:1 A5:1",
    "D6:.5 B5:.5 G5:.5 B5:.5 D6:1 B5:1",
    "B5:.5 G5:.5 E5:.5 G5:.5 B5:1 G5:.5 E5:.5",
    "C6:1 B5:.5 A5:.5 E5:2",
    "F5:.5 A5:.5 D6:1 C6:.5 A5:.5 F5:1",
    "G5:.5 B5:.5 D6:1 D6:.5 B5:.5 G5:1",
    "E6:1.5 D6:.5 C6:1 G5:1",
    "C6:2 r:2",
]
MENU_A2_END = "A5:1 G5:1 F5:1 E5:1"
MENU_BRIDGE = ["E5:2 A5:2", "F5:2 C6:2", "G5:2 E5:2", "D5:1 G5:1 B5:1 D6:1"]


def compose_menu():
    tr = S.Track(bpm=120, beats=4 * len(MENU_CHORDS), seed=1)
    rng = tr.rng
    sec = tr.beat / S.SR

    for bar, ch in enumerate(MENU_CHORDS):
        b0 = 4.0 * bar
        intro = bar < 4
        section_b = 12 <= bar < 20
        bridge = bar >= 28
        a2 = 20 <= bar < 28
        root = note(MENU_ROOT[ch])

        # Bass: a bouncing root-octave-fifth figure (halved in the bridge).
        figure = [(0, 0, .45, 1.0), (1, 12, .2, .7), (1.5, 0, .2, .8), (2, 7, .45, .9),
                  (3, 12, .2, .7), (3.5, 7, .2, .8)]
        if bridge:
            figure = [(0, 0, 1.4, 1.0), (2, 7, 1.4, .9)]
        for at, iv, dur, v in figure:
            tr.place("bass", S.bass_pluck(S.midi_hz(root + iv), dur * sec, v * tr.human()), b0 + at)

        # Mallet stabs on the off-beats: the bounce.
        if not bridge:
            for k, at in enumerate((0.5, 1.5, 2.5, 3.5)):
                v = (0.8 if k % 2 else 0.65) * tr.human()
                for n in MENU_VOICING[ch]:
                    tr.place("mallet", S.mallet(S.midi_hz(note(n)), 0.2 * sec, v), b0 + at, 0.25)
        else:
            for n in MENU_VOICING[ch]:
                tr.place("mallet", S.mallet(S.midi_hz(note(n)), 1.5 * sec, 0.7), b0, 0.25)
                tr.place("mallet", S.mallet(S.midi_hz(note(n)), 1.5 * sec, 0.55), b0 + 2, 0.25)

        # A soft pad under the B section, the second A and the bridge.
        if section_b or a2 or bridge:
            for n in MENU_VOICING[ch]:
                tr.place("pad", S.pad(S.midi_hz(note(n)), 4 * sec, 1.0), b0, 0.0, jitter=0)

        # Glockenspiel: arpeggios in the intro, a quarter-note countermelody in A'.
        tones = [note(n) + 12 for n in MENU_VOICING[ch]]
        if intro:
            seq = [tones[0], tones[1], tones[2], tones[0] + 12, tones[2], tones[1], tones[2], tones[1]]
            for k, m in enumerate(seq):
                tr.place("glock", S.glock(S.midi_hz(m), 0.4, 0.8 * tr.human()), b0 + 0.5 * k, 0.4)
        elif a2:
            seq = [tones[2], tones[1] + 12, tones[2], tones[0] + 12]
            for k, m in enumerate(seq):
                tr.place("glock", S.glock(S.midi_hz(m), 0.8, 0.65 * tr.human()), b0 + k + 0.0, 0.5)
        elif section_b and bar % 2 == 1:
            tr.place("glock", S.glock(S.midi_hz(tones[2] + 12), 1.0, 0.5), b0 + 3.5, 0.55)

        # Drums.
        if bridge:
            tr.place("drums", S.kick(0.8, rng), b0)
            tr.place("drums", S.clap(0.8, rng), b0 + 2, 0.1)
            for k in range(8):
                tr.place("drums", S.shaker(0.7 * tr.human(), rng), b0 + 0.5 * k, -0.3)
            if bar == 31:  # a little run back into the intro
                for k, at in enumerate((3.0, 3.25, 3.5, 3.75)):
                    tr.place("drums", S.snare(0.35 + 0.15 * k, rng), b0 + at, 0.05)
        else:
            tr.place("drums", S.kick(0.9 if not intro else 0.7, rng), b0)
            if not intro:
                tr.place("drums", S.kick(0.8, rng), b0 + 2)
                tr.place("drums", S.clap(0.9 * tr.human(), rng), b0 + 1, 0.1)
                tr.place("drums", S.clap(0.9 * tr.human(), rng), b0 + 3, 0.1)
            for k in range(8):
                v = (1.0 if k % 2 else 0.6) * tr.human()
                open_ = (k == 7 and bar % 2 == 1 and not intro)
                tr.place("drums", S.hat(v, rng, open_), b0 + 0.5 * k, 0.3)
            if section_b:
                for k in range(16):
                    tr.place("drums", S.shaker((0.5 if k % 2 else 0.3) * tr.human(), rng),
                             b0 + 0.25 * k, -0.35)

    play_line(tr, "lead", MENU_A, 4, S.lead_cute, -0.1)
    play_line(tr, "lead", MENU_B, 12, S.lead_cute, -0.1)
    play_line(tr, "lead", MENU_A[:7] + [MENU_A2_END], 20, S.lead_cute, -0.1)
    play_line(tr, "lead", MENU_BRIDGE, 28, S.lead_cute, -0.1, gain=0.85)

    mix = {"bass": 0.85, "mallet": 0.45, "pad": 0.7, "glock": 0.75, "drums": 0.75, "lead": 1.05}
    return finish(tr, mix, reverb_size=0.85, reverb_wet=0.18, echo_beats=0.75, echo_fb=0.32,
                  echo_wet=0.22, echo_buses=["lead", "glock"])


# ---- "game": cozy, calm, in the background -----------------------------------

GAME_VOICING = {
    "Fmaj7": ["F3", "A3", "C4", "E4"], "Am7": ["G3", "C4", "E4", "A4"],
    "Bbmaj7": ["Bb3", "D4", "F4", "A4"], "C6": ["G3", "C4", "E4", "A4"],
    "Csus4": ["G3", "C4", "F4"], "C7": ["Bb3", "C4", "E4", "G4"],
    "Dm7": ["F3", "A3", "C4", "D4"], "Gm7": ["F3", "Bb3", "D4", "G4"],
}
GAME_ROOT = {"Fmaj7": "F2", "Am7": "A2", "Bbmaj7": "Bb1", "C6": "C2", "Csus4": "C2", "C7": "C2",
             "Dm7": "D2", "Gm7": "G2"}

# Bars of two chords are written "X/Y" (two beats each).
GAME_CHORDS = (
    ["Fmaj7", "Bbmaj7", "Fmaj7", "C7"]                                     # intro
    + ["Fmaj7", "Am7", "Bbmaj7", "C6", "Fmaj7", "Am7", "Bbmaj7", "Csus4/C7"]   # A
    + ["Dm7", "Am7", "Bbmaj7", "Fmaj7", "Gm7", "Am7", "Bbmaj7", "C7"]          # B
    + ["Fmaj7", "Am7", "Bbmaj7", "C6", "Fmaj7", "Am7", "Bbmaj7", "Csus4/C7"]   # A'
    + ["Bbmaj7", "Am7", "Gm7", "Csus4/C7"]                                    # outro, back home
)

GAME_A = [
    "A4:1.5 C5:.5 E5:2",
    "D5:1 C5:1 A4:2",
    "D5:1.5 C5:.5 A4:1 F4:1",
    "G4:3 r:1",
    "A4:1 C5:1 F5:1.5 E5:.5",
    "E5:2 C5:1 A4:1",
    "D5:1.5 C5:.5 Bb4:1 A4:1",
    "G4:2 r:2",
]
GAME_B = [
    "F5:1.5 E5:.5 D5:2",
    "C5:1.5 D5:.5 E5:2",
    "F5:1 G5:1 A5:1.5 F5:.5",
    "E5:3 r:1",
    "D5:1.5 C5:.5 Bb4:2",
    "C5:1.5 Bb4:.5 A4:2",
    "G4:1 A4:1 Bb4:1 D5:1",
    "C5:3 r:1",
]
GAME_A2_END = "F4:1 G4:1 C5:2"


def compose_game():
    tr = S.Track(bpm=84, beats=4 * len(GAME_CHORDS), seed=2)
    rng = tr.rng
    sec = tr.beat / S.SR
    swing = 0.06  # off-beats a little late: relaxed

    for bar, chord_text in enumerate(GAME_CHORDS):
        b0 = 4.0 * bar
        intro = bar < 4
        section_b = 12 <= bar < 20
        a2 = 20 <= bar < 28
        outro = bar >= 28
        halves = chord_text.split("/")
        chords = [(halves[0], 0.0, 4.0)] if len(halves) == 1 else [(halves[0], 0.0, 2.0), (halves[1], 2.0, 2.0)]

        for ch, at, length in chords:
            voicing = [note(n) for n in GAME_VOICING[ch]]
            root = note(GAME_ROOT[ch])
            # Electric piano: a gentle chord and a softer answer.
            hits = [(0.0, 1.4, 0.7), (1.5 + swing, 1.0, 0.5), (3.0, 0.9, 0.45)] if length == 4 else \
                   [(0.0, 1.4, 0.65), (1.0 + swing, 0.8, 0.45)]
            for h_at, h_dur, v in hits:
                for m in voicing:
                    tr.place("ep", S.epiano(S.midi_hz(m), h_dur * sec, v * tr.human(0.05)),
                             b0 + at + h_at, -0.15, jitter=0.006)
            # Round bass: root, then the fifth or the octave.
            if length == 4:
                tr.place("bass", S.bass_round(S.midi_hz(root), 2.3 * sec, 0.95), b0 + at)
                tr.place("bass", S.bass_round(S.midi_hz(root + (7 if bar % 2 else 12)), 1.3 * sec, 0.75),
                         b0 + at + 2.5 + swing)
            else:
                tr.place("bass", S.bass_round(S.midi_hz(root), 1.8 * sec, 0.9), b0 + at)
            if section_b or a2:
                for m in voicing[1:]:
                    tr.place("pad", S.pad(S.midi_hz(m + 12), length * sec, 0.8), b0 + at, 0.0, jitter=0)

            # Kalimba: arpeggios in the intro and outro, a countermelody in A'.
            up = [m + 12 for m in voicing]
            if intro or outro:
                seq = (up + up[-2:0:-1]) if length == 4 else up[:3] + [up[1]]
                step = length / len(seq) if length == 4 else 0.5
                for k, m in enumerate(seq[: int(length / step)]):
                    off = swing if k % 2 else 0.0
                    tr.place("kalimba", S.kalimba(S.midi_hz(m), 0.5, 0.75 * tr.human()),
                             b0 + at + k * step + off, 0.35)
            elif a2 and length == 4:
                for k, m in enumerate((up[3], up[2], up[1], up[2])):
                    tr.place("kalimba", S.kalimba(S.midi_hz(m + 12), 0.5, 0.45 * tr.human()),
                             b0 + at + k + 0.5 + swing, 0.45)
            elif section_b and bar % 2 == 1 and length == 4:
                tr.place("kalimba", S.kalimba(S.midi_hz(up[3] + 12), 0.5, 0.5), b0 + 3.5 + swing, 0.4)

        # Brushes: a soft kick, rim clicks on two and four, a swung shaker.
        if not intro or bar >= 2:
            for k in range(8):
                off = swing if k % 2 else 0.0
                tr.place("drums", S.shaker((0.55 if k % 2 else 0.35) * tr.human(), rng),
                         b0 + 0.5 * k + off, -0.3, jitter=0.004)
        if not intro:
            tr.place("drums", S.rim(0.6 * tr.human(), rng), b0 + 1, 0.2)
            tr.place("drums", S.rim(0.6 * tr.human(), rng), b0 + 3, 0.2)
        if not intro and not outro:
            tr.place("drums", S.kick(0.55, rng, soft=True), b0)
            tr.place("drums", S.kick(0.4, rng, soft=True), b0 + 2.5 + swing)

    def flute(f, d, v):
        return S.flute(f, d, v, rng)

    play_line(tr, "flute", GAME_A, 4, flute, 0.05)
    play_line(tr, "flute", GAME_B, 12, flute, 0.05)
    play_line(tr, "flute", GAME_A[:7] + [GAME_A2_END], 20, flute, 0.05)

    mix = {"ep": 0.8, "bass": 0.42, "pad": 0.6, "kalimba": 0.8, "drums": 0.8, "flute": 0.85}
    return finish(tr, mix, reverb_size=1.2, reverb_wet=0.28, echo_beats=1.0, echo_fb=0.28,
                  echo_wet=0.16, echo_buses=["flute", "kalimba"])


TRACKS = {"menu": ("menu_cute_tune", compose_menu), "game": ("gameplay_cozy_puzzle", compose_game)}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "."
    names = sys.argv[2:] or list(TRACKS)
    os.makedirs(out_dir, exist_ok=True)
    for name in names:
        stem, fn = TRACKS[name]
        loop = fn()
        path = os.path.join(out_dir, stem + ".wav")
        write_wav(path, loop)
        seam = np.max(np.abs(loop[:, 0] - loop[:, -1]))
        step = np.percentile(np.abs(np.diff(loop, axis=1)), 99.9)
        print(f"{stem}: {loop.shape[1] / S.SR:.2f} s, loudness {S.loudness(loop):.1f} LUFS-ish, "
              f"RMS {S.rms_db(loop):.1f} dBFS, peak {20 * np.log10(np.max(np.abs(loop))):.1f} dBFS, "
              f"seam step {seam:.4f} (99.9% of steps below {step:.4f})")


if __name__ == "__main__":
    main()
