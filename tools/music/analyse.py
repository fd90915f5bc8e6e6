#!/usr/bin/env python3
"""Looks at a rendered or decoded loop: loudness, peak, clipping, the seam,
and a picture (level over time above, a log-frequency spectrogram of the
first 16 s below) written next to it as PNG.

Usage: analyse.py FILE.wav [...]
"""

import sys
import wave

import numpy as np
from PIL import Image

import synth as S


def read_wav(path):
    with wave.open(path, "rb") as w:
        n, ch = w.getnframes(), w.getnchannels()
        data = np.frombuffer(w.readframes(n), "<i2").astype(np.float64) / 32768.0
    return data.reshape(-1, ch).T


def picture(x, path):
    mono = x.mean(axis=0)
    width, top, bottom = 1200, 120, 360
    img = np.zeros((top + bottom, width, 3), np.uint8)
    # Level over the whole loop (RMS per column, in dB from -40 to 0).
    cols = np.array_split(mono, width)
    for i, c in enumerate(cols):
        db = 20 * np.log10(np.sqrt(np.mean(c ** 2)) + 1e-9)
        h = int(np.clip((db + 40) / 40, 0, 1) * (top - 4))
        pk = int(np.clip((20 * np.log10(np.max(np.abs(c)) + 1e-9) + 40) / 40, 0, 1) * (top - 4))
        img[top - pk:top, i] = (60, 90, 140)
        img[top - h:top, i] = (120, 200, 255)
    # Spectrogram of the first 16 s, 40 Hz .. 16 kHz on a log axis.
    seg = mono[: 16 * S.SR]
    hop, win = len(seg) // width, 4096
    window = np.hanning(win)
    freqs = np.fft.rfftfreq(win, 1 / S.SR)
    rows = np.geomspace(40, 16000, bottom)
    bins = np.searchsorted(freqs, rows)
    for i in range(width):
        frame = seg[i * hop: i * hop + win]
        if len(frame) < win:
            break
        mag = 20 * np.log10(np.abs(np.fft.rfft(frame * window)) + 1e-9)
        v = np.clip((mag[bins] + 30) / 70, 0, 1)[::-1]
        img[top:, i, 0] = (v ** 1.5 * 255).astype(np.uint8)
        img[top:, i, 1] = (v ** 2.5 * 220).astype(np.uint8)
        img[top:, i, 2] = (v * 120).astype(np.uint8)
    Image.fromarray(img).save(path)


def main():
    for path in sys.argv[1:]:
        x = read_wav(path)
        n = x.shape[1]
        steps = np.abs(np.diff(x, axis=1))
        seam = np.abs(x[:, 0] - x[:, -1])
        # The seam compared with the neighbouring steps on either side of it.
        local = np.concatenate([steps[:, :200], steps[:, -200:]], axis=1)
        clipped = int(np.sum(np.abs(x) >= 32767 / 32768))
        print(f"{path}: {n / S.SR:.2f} s, loudness {S.loudness(x):.1f} LUFS-ish, "
              f"RMS {S.rms_db(x):.1f} dBFS, peak {20 * np.log10(np.max(np.abs(x))):.1f} dBFS, "
              f"clipped samples {clipped}, seam step {seam.max():.4f} "
              f"(neighbouring steps up to {local.max():.4f})")
        picture(x, path.rsplit(".", 1)[0] + ".png")


if __name__ == "__main__":
    main()
