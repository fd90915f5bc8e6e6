"""A small synthesiser for the game's two music loops.

Instruments are additive or FM voices with envelopes, drums are shaped
noise and swept sines, and the room is a Schroeder reverb plus a tempo echo.
Everything is numpy; randomness comes from one seeded generator per track,
so a render is the same every time.
"""

import numpy as np

SR = 44100
TAU = 2.0 * np.pi


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C5', 'F#4', 'Bb3' -> midi number."""
    n = NOTE[name[0]]
    i = 1
    while i < len(name) and name[i] in "#b":
        n += 1 if name[i] == "#" else -1
        i += 1
    return n + 12 * (int(name[i:]) + 1)


# ---- envelopes -------------------------------------------------------------

def adsr(n, a, d, s, r, gate):
    """Samples of an ADSR envelope; gate is the held length in seconds, the
    release follows it, and n covers both."""
    t = np.arange(n) / SR
    env = np.where(t < a, t / max(a, 1e-6), 1.0)
    dec = np.clip((t - a) / max(d, 1e-6), 0.0, 1.0)
    env = np.where(t >= a, 1.0 - (1.0 - s) * dec, env)
    # Release from wherever the envelope stood at the gate's end.
    at_gate = np.interp(gate, t, env) if n else 0.0
    rel = at_gate * np.clip(1.0 - (t - gate) / max(r, 1e-6), 0.0, 1.0)
    return np.where(t < gate, env, rel)


def attack_fade(n, a=0.002):
    t = np.arange(n) / SR
    return np.clip(t / a, 0.0, 1.0)


# ---- voices (mono arrays) ----------------------------------------------------

def additive(freq, n, partials, phase=None):
    """Sum of sine partials [(ratio, amp)], dropping those above 18 kHz."""
    t = np.arange(n) / SR
    base = TAU * freq * t if phase is None else phase
    out = np.zeros(n)
    for ratio, amp in partials:
        if freq * ratio < 18000:
            out += amp * np.sin(ratio * base)
    return out


def vibrato_phase(freq, n, rate=5.5, depth=0.004, delay=0.25):
    t = np.arange(n) / SR
    ramp = np.clip((t - delay) / 0.3, 0.0, 1.0)
    f = freq * (1.0 + depth * ramp * np.sin(TAU * rate * t))
    return np.cumsum(TAU * f / SR)


def lead_cute(freq, dur, vel):
    """A soft square-ish lead with a little vibrato: bright but round."""
    n = int((dur + 0.12) * SR)
    ph = vibrato_phase(freq, n, rate=6.0, depth=0.005, delay=0.18)
    parts = [(1, 1.0), (2, 0.12), (3, 0.30), (4, 0.05), (5, 0.12), (7, 0.05), (9, 0.025)]
    y = additive(freq, n, parts, ph)
    return 0.33 * vel * y * adsr(n, 0.008, 0.15, 0.55, 0.10, dur)


def flute(freq, dur, vel, rng):
    """Breathy, soft: sine with a touch of harmonics, slow attack, vibrato."""
    n = int((dur + 0.25) * SR)
    ph = vibrato_phase(freq, n, rate=4.8, depth=0.0045, delay=0.35)
    y = additive(freq, n, [(1, 1.0), (2, 0.18), (3, 0.06), (4, 0.02)], ph)
    breath = np.convolve(rng.standard_normal(n), np.ones(9) / 9, mode="same")
    breath = breath - np.convolve(breath, np.ones(40) / 40, mode="same")
    y = y + 0.05 * breath
    return 0.32 * vel * y * adsr(n, 0.07, 0.25, 0.8, 0.22, dur)


def mallet(freq, dur, vel, bright=1.0):
    """Marimba-like: fundamental plus a quickly dying fourth partial."""
    n = int(min(dur + 0.6, 1.6) * SR)
    t = np.arange(n) / SR
    y = np.sin(TAU * freq * t) * np.exp(-t / 0.45)
    if freq * 4 < 18000:
        y += 0.35 * bright * np.sin(TAU * freq * 4.0 * t) * np.exp(-t / 0.05)
    if freq * 10 < 18000:
        y += 0.08 * bright * np.sin(TAU * freq * 9.9 * t) * np.exp(-t / 0.012)
    return 0.4 * vel * y * attack_fade(n, 0.0015)


def glock(freq, dur, vel):
    """Toy glockenspiel: inharmonic partials, long shimmer."""
    n = int(1.4 * SR)
    t = np.arange(n) / SR
    y = np.zeros(n)
    for ratio, amp, tau in ((1.0, 1.0, 0.6), (2.76, 0.35, 0.18), (5.40, 0.15, 0.06), (8.93, 0.06, 0.03)):
        if freq * ratio < 18000:
            y += amp * np.sin(TAU * freq * ratio * t) * np.exp(-t / tau)
    return 0.22 * vel * y * attack_fade(n, 0.001)


def kalimba(freq, dur, vel):
    n = int(1.5 * SR)
    t = np.arange(n) / SR
    y = np.sin(TAU * freq * t) * np.exp(-t / 0.5)
    y += 0.22 * np.sin(TAU * freq * 5.1 * t) * np.exp(-t / 0.03)
    y += 0.1 * np.sin(TAU * freq * 2.0 * t) * np.exp(-t / 0.2)
    return 0.3 * vel * y * attack_fade(n, 0.001)


def epiano(freq, dur, vel):
    """FM electric piano: a warm tone whose brightness fades."""
    n = int((dur + 0.9) * SR)
    t = np.arange(n) / SR
    index = 1.3 * vel * np.exp(-t / 0.35) + 0.15
    mod = np.sin(TAU * freq * t)
    y = np.sin(TAU * freq * t + index * mod)
    tine = 0.12 * np.sin(TAU * freq * 7.0 * t) * np.exp(-t / 0.02) if freq * 7 < 18000 else 0
    amp = np.exp(-t / 1.6) * adsr(n, 0.003, 0.0, 1.0, 0.35, dur)
    return 0.22 * vel * (y + tine) * amp


def pad(freq, dur, vel):
    """Three detuned band-limited saws, slow in and out."""
    n = int((dur + 0.8) * SR)
    y = np.zeros(n)
    for det in (-0.006, 0.0, 0.0065):
        f = freq * (1 + det)
        parts = [(k, 1.0 / k ** 1.4) for k in range(1, 9)]
        y += additive(f, n, parts, TAU * f * np.arange(n) / SR + det * 100)
    return 0.05 * vel * y * adsr(n, 0.35, 0.4, 0.8, 0.7, dur)


def bass_pluck(freq, dur, vel):
    n = int((dur + 0.08) * SR)
    t = np.arange(n) / SR
    y = additive(freq, n, [(1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05)])
    env = adsr(n, 0.004, 0.25, 0.45, 0.06, dur) * (0.75 + 0.25 * np.exp(-t / 0.05))
    return 0.5 * vel * y * env


def bass_round(freq, dur, vel):
    n = int((dur + 0.15) * SR)
    y = additive(freq, n, [(1, 1.0), (2, 0.2), (3, 0.05)])
    return 0.5 * vel * y * adsr(n, 0.02, 0.4, 0.7, 0.12, dur)


# ---- drums -----------------------------------------------------------------

def _hp(x, k=2):
    for _ in range(k):
        x = np.diff(x, prepend=0.0)
    return x


def kick(vel, rng, soft=False):
    n = int(0.35 * SR)
    t = np.arange(n) / SR
    f = 48 + (140 if not soft else 90) * np.exp(-t / 0.035)
    y = np.sin(np.cumsum(TAU * f / SR)) * np.exp(-t / (0.16 if not soft else 0.12))
    click = rng.standard_normal(n) * np.exp(-t / 0.002) * 0.15
    return 0.7 * vel * (y + click) * attack_fade(n, 0.0008)


def snare(vel, rng):
    n = int(0.25 * SR)
    t = np.arange(n) / SR
    noise = _hp(rng.standard_normal(n), 1)
    noise = np.convolve(noise, np.ones(3) / 3, mode="same")
    y = 0.5 * noise * np.exp(-t / 0.07) + 0.5 * np.sin(TAU * 190 * t) * np.exp(-t / 0.04)
    return 0.35 * vel * y * attack_fade(n, 0.001)


def clap(vel, rng):
    n = int(0.3 * SR)
    t = np.arange(n) / SR
    noise = _hp(rng.standard_normal(n), 1)
    env = np.zeros(n)
    for k, off in enumerate((0.0, 0.011, 0.022)):
        env += np.where(t >= off, np.exp(-(t - off) / (0.006 if k < 2 else 0.08)), 0.0)
    return 0.22 * vel * noise * env * attack_fade(n, 0.0005)


def hat(vel, rng, open_=False):
    n = int((0.3 if open_ else 0.08) * SR)
    t = np.arange(n) / SR
    y = _hp(rng.standard_normal(n), 2) * np.exp(-t / (0.09 if open_ else 0.018))
    return 0.09 * vel * y * attack_fade(n, 0.0005)


def shaker(vel, rng):
    n = int(0.12 * SR)
    t = np.arange(n) / SR
    env = np.clip(t / 0.012, 0, 1) * np.exp(-np.clip(t - 0.012, 0, None) / 0.035)
    return 0.08 * vel * _hp(rng.standard_normal(n), 2) * env


def rim(vel, rng):
    n = int(0.06 * SR)
    t = np.arange(n) / SR
    y = np.sin(TAU * 1750 * t) * np.exp(-t / 0.008) + 0.4 * _hp(rng.standard_normal(n)) * np.exp(-t / 0.004)
    return 0.12 * vel * y * attack_fade(n, 0.0005)


# ---- the track buffer --------------------------------------------------------

class Track:
    """A stereo loop of exactly `beats` beats at `bpm`, with a tail that the
    render wraps onto the start."""

    def __init__(self, bpm, beats, seed, tail_seconds=8.0):
        self.bpm = bpm
        self.beat = SR * 60.0 / bpm
        self.length = int(round(beats * self.beat))
        self.tail = int(tail_seconds * SR)
        self.rng = np.random.default_rng(seed)
        self.buses = {}

    def bus(self, name):
        if name not in self.buses:
            self.buses[name] = np.zeros((2, self.length + self.tail))
        return self.buses[name]

    def place(self, bus, sound, beat, pan=0.0, gain=1.0, jitter=0.003):
        """Adds a mono sound at a beat position, panned -1 (left) .. 1 (right)."""
        start = int(round(beat * self.beat + self.rng.uniform(-jitter, jitter) * SR))
        start = max(0, start)
        buf = self.bus(bus)
        end = min(buf.shape[1], start + len(sound))
        if end <= start:
            return
        # Every sound ends with a short fade, so one cut off while it still
        # rings ends without a click.
        sound = sound.copy()
        fade = min(len(sound), int(0.025 * SR))
        sound[len(sound) - fade:] *= 0.5 + 0.5 * np.cos(np.linspace(0, np.pi, fade))
        ang = (pan + 1) * np.pi / 4
        buf[0, start:end] += np.cos(ang) * gain * sound[: end - start]
        buf[1, start:end] += np.sin(ang) * gain * sound[: end - start]

    def human(self, spread=0.08):
        return 1.0 + self.rng.uniform(-spread, spread)


# ---- effects (linear, so the wrap keeps the loop seamless) -------------------

def _feedback_comb(x, delay, g):
    """y[n] = x[n] + g*y[n-delay], a block of `delay` samples at a time."""
    y = x.copy()
    for k in range(delay, len(y), delay):
        y[k:k + delay] += g * y[k - delay:k - delay + len(y[k:k + delay])]
    return y


def _allpass(x, delay, g):
    """Schroeder allpass y[n] = -g*x[n] + x[n-d] + g*y[n-d], blockwise."""
    y = np.empty_like(x)
    y[:delay] = -g * x[:delay]
    for k in range(delay, len(x), delay):
        m = len(x[k:k + delay])
        y[k:k + m] = -g * x[k:k + m] + x[k - delay:k - delay + m] + g * y[k - delay:k - delay + m]
    return y


def lowpass_fft(x, cutoff):
    """Gentle lowpass of a whole channel in the frequency domain."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / SR)
    spectrum *= 1.0 / np.sqrt(1.0 + (f / cutoff) ** 4)
    return np.fft.irfft(spectrum, len(x))


def highpass_fft(x, cutoff):
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / SR)
    spectrum *= (f / cutoff) ** 2 / np.sqrt(1.0 + (f / cutoff) ** 4)
    return np.fft.irfft(spectrum, len(x))


def reverb(stereo, size=1.0, damp=5000.0):
    """A small room: four combs and two allpasses per side, with slightly
    different delays left and right for width."""
    out = np.zeros_like(stereo)
    combs = [(1116, 0.80), (1188, 0.79), (1277, 0.78), (1356, 0.77)]
    aps = [(556, 0.5), (341, 0.5)]
    for ch in range(2):
        x = lowpass_fft(highpass_fft(stereo[ch], 180.0), damp)
        spread = 0 if ch == 0 else 23
        acc = np.zeros_like(x)
        for d, g in combs:
            acc += _feedback_comb(x, int((d + spread) * size), g)
        y = acc / len(combs)
        for d, g in aps:
            y = _allpass(y, int((d + spread) * size), g)
        out[ch] = y
    return out


def echo(stereo, delay_samples, feedback, cross=True):
    """Wet signal of a tempo echo: repeats every `delay_samples`, each lower
    by `feedback`, bouncing between the sides when `cross`, and darker."""
    d = int(delay_samples)
    n = stereo.shape[1]
    out = np.zeros_like(stereo)
    for k in range(1, 12):
        g = feedback ** k
        if g < 0.01 or d * k >= n:
            break
        swap = cross and k % 2 == 1
        for ch in range(2):
            src = stereo[1 - ch] if swap else stereo[ch]
            out[ch, d * k:] += g * src[: n - d * k]
    return np.stack([lowpass_fft(out[0], 3500.0), lowpass_fft(out[1], 3500.0)])


# ---- loudness ----------------------------------------------------------------

def k_weighted(x):
    """An approximation of the K-weighting of loudness meters: a highpass
    near 40 Hz and a +4 dB shelf above about 1.5 kHz."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / SR)
    hp = (f / 40.0) ** 2 / np.sqrt(1.0 + (f / 40.0) ** 4)
    shelf = 1.0 + (10 ** (4 / 20) - 1.0) * (f / 1500.0) ** 2 / (1.0 + (f / 1500.0) ** 2)
    return np.fft.irfft(spectrum * hp * shelf, len(x))


def loudness(stereo):
    """Ungated integrated loudness in LUFS-ish units (music without silences
    gates very little)."""
    power = sum(np.mean(k_weighted(stereo[ch]) ** 2) for ch in range(2))
    return -0.691 + 10 * np.log10(power + 1e-12)


def rms_db(stereo):
    return 20 * np.log10(np.sqrt(np.mean(stereo ** 2)) + 1e-12)


def soft_limit(stereo, ceiling=0.89):
    """Leaves everything below 0.7 of the ceiling alone and bends the rest
    smoothly toward the ceiling."""
    knee = 0.7 * ceiling
    a = np.abs(stereo)
    over = a > knee
    y = stereo.copy()
    span = ceiling - knee
    y[over] = np.sign(stereo[over]) * (knee + span * np.tanh((a[over] - knee) / span))
    return y
