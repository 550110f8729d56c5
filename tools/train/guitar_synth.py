"""Deterministic guitar-like test material, synthesised from a seed.

Plucked strings use a Karplus-Strong loop (delay line, two-tap averaging loss
filter and a first-order all-pass for fractional tuning) run through
scipy.signal.lfilter, so a few minutes of audio take seconds. Around the
strings sit a simple pickup/body colouring, chord strums, single-note lines,
palm-muted notes, a logarithmic sine sweep and noise bursts.

Every event is normalised to its own peak level; callers choose the levels.
"""

import numpy as np
from scipy import signal

SAMPLE_RATE = 48000

# Open-string frequencies of a guitar in standard tuning (E2 A2 D3 G3 B3 E4).
OPEN_STRINGS_HZ = np.array([82.41, 110.0, 146.83, 196.0, 246.94, 329.63])

# Chord shapes as fret numbers per string (None = string not played).
CHORD_SHAPES = [
    [0, 2, 2, 1, 0, 0],        # E major
    [None, 0, 2, 2, 2, 0],     # A major
    [None, None, 0, 2, 3, 2],  # D major
    [3, 2, 0, 0, 0, 3],        # G major
    [None, 3, 2, 0, 1, 0],     # C major
    [0, 2, 2, 0, 0, 0],        # E minor
    [None, 0, 2, 2, 1, 0],     # A minor
    [1, 3, 3, 2, 1, 1],        # F major (barre)
    [0, 2, 2, None, None, None],  # E5 power chord
    [None, 5, 7, 7, None, None],  # D5 power chord
]


def fret_frequency(string_index, fret):
    return OPEN_STRINGS_HZ[string_index] * 2.0 ** (fret / 12.0)


def pluck(rng, freq, duration, brightness, decay_s, pick_position):
    """One plucked string: Karplus-Strong with fractional-delay tuning.

    brightness in (0, 1] shapes the excitation's low-pass, decay_s is the
    time in which the note falls by 60 dB, pick_position (0..0.5) sets the
    comb notch of the excitation.
    """
    n_total = max(int(duration * SAMPLE_RATE), 64)
    period = SAMPLE_RATE / freq
    # The two-tap average adds half a sample of delay; the all-pass takes the
    # fractional rest.
    delay_int = int(np.floor(period - 0.5))
    frac = period - 0.5 - delay_int
    if frac < 0.1:
        delay_int -= 1
        frac += 1.0
    allpass_c = (1.0 - frac) / (1.0 + frac)
    loop_gain = 10.0 ** (-3.0 / (decay_s * freq))

    burst = rng.uniform(-1.0, 1.0, delay_int + 1)
    comb = max(1, int(pick_position * delay_int))
    burst[comb:] -= burst[:-comb].copy()
    cutoff = 1000.0 + brightness * 9000.0
    b_lp, a_lp = signal.butter(2, cutoff / (SAMPLE_RATE / 2))
    burst = signal.lfilter(b_lp, a_lp, burst)
    excitation = np.zeros(n_total)
    excitation[: len(burst)] = burst[:n_total]

    # y = x + g * avg(z) * allpass(z) * z^-D * y, with the all-pass
    # denominator (1 + c z^-1) multiplied through.
    a = np.zeros(delay_int + 3)
    a[0] = 1.0
    a[1] = allpass_c
    loop = loop_gain * np.convolve([0.5, 0.5], [allpass_c, 1.0])
    a[delay_int: delay_int + 3] -= loop
    b = np.array([1.0, allpass_c])
    return signal.lfilter(b, a, excitation)


def pickup_and_body(x):
    """A resonant pickup low-pass and a gentle body resonance."""
    b, a = signal.iirpeak(110.0, 2.0, fs=SAMPLE_RATE)
    x = x + 0.3 * signal.lfilter(b, a, x)
    b, a = signal.butter(2, 4500.0, fs=SAMPLE_RATE)
    return signal.lfilter(b, a, x)


def normalise_peak(x, peak):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def strum(rng, duration):
    shape = CHORD_SHAPES[rng.integers(len(CHORD_SHAPES))]
    capo = int(rng.integers(0, 6))
    out = np.zeros(int(duration * SAMPLE_RATE))
    spread = rng.uniform(0.004, 0.03)
    strings = [s for s in range(6) if shape[s] is not None]
    if rng.random() < 0.5:
        strings = strings[::-1]  # up-strum
    decay = rng.uniform(0.8, 3.0)
    bright = rng.uniform(0.3, 1.0)
    for k, s in enumerate(strings):
        start = int(k * spread * SAMPLE_RATE)
        if start >= len(out):
            break
        tone = pluck(rng, fret_frequency(s, shape[s] + capo), duration - start / SAMPLE_RATE,
                     bright, decay, rng.uniform(0.08, 0.3))
        tone *= rng.uniform(0.6, 1.0)
        out[start:start + len(tone)] += tone[: len(out) - start]
    return out


def note_line(rng, duration):
    """Single notes in a steady rhythm; each new note damps the previous one."""
    out = np.zeros(int(duration * SAMPLE_RATE))
    bpm = rng.uniform(90, 180)
    step = 60.0 / bpm / rng.choice([2, 4])
    t = 0.0
    root_string = int(rng.integers(0, 4))
    root_fret = int(rng.integers(0, 8))
    scale = [0, 2, 3, 5, 7, 8, 10, 12, 14, 15]
    while t < duration - 0.02:
        length = step * rng.choice([1, 1, 2])
        degree = scale[rng.integers(len(scale))]
        freq = fret_frequency(root_string, root_fret) * 2.0 ** (degree / 12.0)
        tone = pluck(rng, freq, length, rng.uniform(0.3, 1.0), rng.uniform(0.5, 2.0),
                     rng.uniform(0.08, 0.3))
        tone *= rng.uniform(0.4, 1.0)
        fade = min(len(tone), int(0.004 * SAMPLE_RATE))
        tone[-fade:] *= np.linspace(1.0, 0.0, fade)
        start = int(t * SAMPLE_RATE)
        seg = out[start:start + len(tone)]
        seg += tone[: len(seg)]
        t += length
    return out


def muted_notes(rng, duration):
    out = np.zeros(int(duration * SAMPLE_RATE))
    step = rng.uniform(0.08, 0.2)
    t = 0.0
    while t < duration - 0.02:
        s = int(rng.integers(0, 3))
        tone = pluck(rng, fret_frequency(s, int(rng.integers(0, 5))), rng.uniform(0.05, 0.15),
                     rng.uniform(0.1, 0.5), rng.uniform(0.04, 0.12), rng.uniform(0.1, 0.3))
        start = int(t * SAMPLE_RATE)
        seg = out[start:start + len(tone)]
        seg += tone[: len(seg)] * rng.uniform(0.5, 1.0)
        t += step
    return out


def log_sweep(duration, f0=40.0, f1=12000.0):
    t = np.arange(int(duration * SAMPLE_RATE)) / SAMPLE_RATE
    k = np.log(f1 / f0)
    phase = 2 * np.pi * f0 * duration / k * (np.exp(t * k / duration) - 1.0)
    ramp = np.minimum(1.0, np.minimum(t, duration - t) / 0.01)
    return np.sin(phase) * ramp


def noise_burst(rng, duration):
    n = int(duration * SAMPLE_RATE)
    x = rng.standard_normal(n)
    b, a = signal.butter(2, rng.uniform(800.0, 8000.0), fs=SAMPLE_RATE)
    x = signal.lfilter(b, a, x)
    env = np.exp(-np.arange(n) / (n * rng.uniform(0.2, 0.6)))
    attack = min(n, int(0.003 * SAMPLE_RATE))
    env[:attack] *= np.linspace(0.0, 1.0, attack)
    return x * env


def guitar_event(rng, kind):
    if kind == "strum":
        return pickup_and_body(strum(rng, rng.uniform(1.0, 3.0)))
    if kind == "line":
        return pickup_and_body(note_line(rng, rng.uniform(1.5, 4.0)))
    if kind == "muted":
        return pickup_and_body(muted_notes(rng, rng.uniform(1.0, 2.0)))
    if kind == "sweep":
        return log_sweep(rng.uniform(3.0, 5.0))
    if kind == "noise":
        return noise_burst(rng, rng.uniform(0.05, 0.3))
    raise ValueError(kind)


EVENT_KINDS = ["strum", "line", "muted", "noise", "sweep"]
EVENT_PROBABILITIES = [0.38, 0.34, 0.15, 0.10, 0.03]


def event_kind(rng, i, sweep_index):
    """Kind of event i: one sweep is placed early enough to be reached in
    every set; further sweeps turn up at random."""
    if i == sweep_index:
        return "sweep"
    return str(rng.choice(EVENT_KINDS, p=EVENT_PROBABILITIES))


def synthesise(seed, duration_s, peak_db_range=(-30.0, -3.0), strata=12):
    """A timeline of guitar-like events of about duration_s seconds.

    Event peak levels are spread over peak_db_range (dB) by stratified
    sampling, so even a short signal covers the whole range.
    Returns float64 samples at SAMPLE_RATE.
    """
    rng = np.random.default_rng(seed)
    n_total = int(duration_s * SAMPLE_RATE)
    out = np.zeros(n_total)
    pos = 0
    sweep_index = int(rng.integers(0, max(1, int(duration_s / 4.0))))
    lo, hi = peak_db_range
    order = []
    i = 0
    while pos < n_total:
        kind = event_kind(rng, i, sweep_index)
        i += 1
        if not order:
            order = list(rng.permutation(strata))
        stratum = order.pop()
        ev = guitar_event(rng, kind)
        peak_db = lo + (hi - lo) * (stratum + rng.random()) / strata
        ev = normalise_peak(ev, 10.0 ** (peak_db / 20.0))
        seg = out[pos:pos + len(ev)]
        seg += ev[: len(seg)]
        pos += len(ev) + int(rng.uniform(0.0, 0.25) * SAMPLE_RATE)
    return out


def reference_riff(seed=7, duration_s=6.0, peak_db=-6.0):
    """The loudness reference: strums and a note line at one playing level."""
    rng = np.random.default_rng(seed)
    parts = [pickup_and_body(strum(rng, 1.5)), pickup_and_body(note_line(rng, 2.0)),
             pickup_and_body(strum(rng, 1.5)), pickup_and_body(muted_notes(rng, 1.0))]
    x = np.concatenate(parts)[: int(duration_s * SAMPLE_RATE)]
    return normalise_peak(x, 10.0 ** (peak_db / 20.0))


def fixture_clip(seed=11, samples=8192, peak_db=-6.0):
    """A short strum for the C++ comparison fixtures."""
    rng = np.random.default_rng(seed)
    x = pickup_and_body(strum(rng, samples / SAMPLE_RATE + 0.05))[:samples]
    return normalise_peak(x, 10.0 ** (peak_db / 20.0))


# Passages that the level-spread sets add to the guitar events above.

def held_chord(rng, duration):
    """A chord left ringing: slow decay (4-10 s to -60 dB)."""
    shape = CHORD_SHAPES[rng.integers(len(CHORD_SHAPES))]
    capo = int(rng.integers(0, 6))
    out = np.zeros(int(duration * SAMPLE_RATE))
    spread = rng.uniform(0.004, 0.03)
    decay = rng.uniform(4.0, 10.0)
    bright = rng.uniform(0.3, 1.0)
    for k, s in enumerate(st for st in range(6) if shape[st] is not None):
        start = int(k * spread * SAMPLE_RATE)
        tone = pluck(rng, fret_frequency(s, shape[s] + capo), duration - start / SAMPLE_RATE,
                     bright, decay, rng.uniform(0.08, 0.3))
        out[start:start + len(tone)] += tone[: len(out) - start] * rng.uniform(0.6, 1.0)
    return out


def held_note(rng, duration):
    """One string left ringing with a slow decay."""
    s = int(rng.integers(0, 6))
    return pluck(rng, fret_frequency(s, int(rng.integers(0, 13))), duration,
                 rng.uniform(0.3, 1.0), rng.uniform(3.0, 8.0), rng.uniform(0.08, 0.3))


def held_sine(rng, duration, freq=None):
    """A steady sine at a guitar pitch with 10 ms fades."""
    if freq is None:
        freq = fret_frequency(int(rng.integers(0, 6)), int(rng.integers(0, 13)))
    t = np.arange(int(duration * SAMPLE_RATE)) / SAMPLE_RATE
    ramp = np.minimum(1.0, np.minimum(t, duration - t) / 0.01)
    return np.sin(2 * np.pi * freq * t + rng.uniform(0, 2 * np.pi)) * ramp


def pink_noise_burst(rng, duration):
    """Pink noise (Voss-McCartney-like filter) with a soft attack and release."""
    n = int(duration * SAMPLE_RATE)
    # Paul Kellet's economy pink filter as an IIR approximation.
    b = [0.049922035, -0.095993537, 0.050612699, -0.004408786]
    a = [1.0, -2.494956002, 2.017265875, -0.522189400]
    x = signal.lfilter(b, a, rng.standard_normal(n + 4800))[4800:]
    env = np.ones(n)
    edge = min(n // 2, int(0.02 * SAMPLE_RATE))
    env[:edge] = np.linspace(0.0, 1.0, edge)
    env[n - edge:] = np.linspace(1.0, 0.0, edge)
    return x * env


def transient_train(rng, duration):
    """Drum-like hits: short decaying noise or pitched thumps at a steady rate."""
    out = np.zeros(int(duration * SAMPLE_RATE))
    step = rng.uniform(0.06, 0.4)
    t = 0.0
    while t < duration - 0.05:
        length = rng.uniform(0.02, 0.15)
        n = int(length * SAMPLE_RATE)
        k = np.arange(n)
        env = np.exp(-k / (n * rng.uniform(0.1, 0.3)))
        if rng.random() < 0.5:
            hit = rng.standard_normal(n)
            bb, aa = signal.butter(2, rng.uniform(1500.0, 12000.0), fs=SAMPLE_RATE)
            hit = signal.lfilter(bb, aa, hit)
        else:
            f0 = rng.uniform(50.0, 200.0)
            hit = np.sin(2 * np.pi * f0 * k / SAMPLE_RATE * (1 + 2 * np.exp(-k / 400.0)))
        start = int(t * SAMPLE_RATE)
        seg = out[start:start + n]
        seg += (hit * env)[: len(seg)] * rng.uniform(0.3, 1.0)
        t += step * rng.uniform(0.8, 1.2)
    return out


def one_sided(rng, duration):
    """A one-sided excursion followed by silence: a step held 5-300 ms, a
    click of a few samples, or a half-sine pulse."""
    out = np.zeros(int(duration * SAMPLE_RATE))
    kind = rng.integers(3)
    start = int(0.01 * SAMPLE_RATE)
    if kind == 0:
        n = int(rng.uniform(0.005, 0.3) * SAMPLE_RATE)
        ramp = min(n // 2, 24)
        out[start:start + n] = 1.0
        out[start:start + ramp] = np.linspace(0.0, 1.0, ramp)
        out[start + n - ramp:start + n] = np.linspace(1.0, 0.0, ramp)
    elif kind == 1:
        n = int(rng.integers(1, 8))
        out[start:start + n] = 1.0
    else:
        n = int(rng.uniform(0.001, 0.02) * SAMPLE_RATE)
        out[start:start + n] = np.sin(np.pi * np.arange(n) / n)
    return out


LEVEL_EVENT_KINDS = ["strum", "line", "muted", "held_chord", "held_note", "sweep", "sine",
                     "noise", "pink", "transients", "one_sided"]
GUITAR_LIKE_KINDS = ("strum", "line", "muted", "held_chord", "held_note")


def level_event(rng, kind):
    """One clip of the level-spread sets, peak-normalised to 1."""
    if kind in ("strum", "line", "muted", "noise"):
        ev = guitar_event(rng, kind)
    elif kind == "held_chord":
        ev = pickup_and_body(held_chord(rng, rng.uniform(2.0, 4.0)))
    elif kind == "held_note":
        ev = pickup_and_body(held_note(rng, rng.uniform(1.5, 3.5)))
    elif kind == "sweep":
        ev = log_sweep(rng.uniform(1.5, 3.0))
    elif kind == "sine":
        ev = held_sine(rng, rng.uniform(0.5, 1.5))
    elif kind == "pink":
        ev = pink_noise_burst(rng, rng.uniform(0.2, 1.0))
    elif kind == "transients":
        ev = transient_train(rng, rng.uniform(0.5, 1.5))
    elif kind == "one_sided":
        ev = one_sided(rng, rng.uniform(0.4, 0.8))
    else:
        raise ValueError(kind)
    return normalise_peak(ev, 1.0)
