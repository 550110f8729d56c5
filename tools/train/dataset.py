"""Training, validation and test sets: network inputs and circuit targets.

The network input is what the plug-in feeds the network: the guitar signal
after the input trim and the 20 Hz input high-pass, times the drive pre-gain
(2.5 x drive). With the trims and the drive the user can put a DI of any
level anywhere from silence to about +14 dBFS peak at the network, so every
set is a timeline of clips, each with its own peak level and sign:

- training (seed 1101, 160 s) and validation (seed 2202, 40 s): clip peaks
  drawn alternately from -60..-6 dBFS and from -6..+14 dBFS at the network
  input, so the top 20 dB get as much time as the 54 dB below them; kinds
  drawn at random (LEVEL_MIX);
- test (seed 3303): every kind once in each of nine fixed 6 dB bands from
  -46 to +8 dBFS peak, at a random level inside the band; it picks nothing
  and steers nothing, it is only reported.

Every clip is followed by 0.1-0.4 s of silence, so the rest behaviour after
each clip is part of what the network learns and is scored on. The three sets
come from different seeds and share no clip. Clip boundaries, kinds, levels
and signs are written next to the signals (`<set>_clips.json`).
"""

import json
import os
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from scipy import signal

import circuit
import guitar_synth

SETS = {
    "train": {"seed": 1101, "seconds": 160.0},
    "valid": {"seed": 2202, "seconds": 40.0},
    "test": {"seed": 3303, "seconds": None},
}
LOW_RANGE_DB = (-60.0, -6.0)
HIGH_RANGE_DB = (-6.0, 14.0)
TEST_BANDS_DB = [(-46.0 + 6 * k, -40.0 + 6 * k) for k in range(9)]
TEST_CLIP_SECONDS = 1.2
GAP_SECONDS = (0.1, 0.4)
# Kinds and their shares in the training and validation sets: the guitar
# events, plus the passages on which earlier models failed.
LEVEL_MIX = {"strum": 0.14, "line": 0.12, "muted": 0.07, "held_chord": 0.10, "held_note": 0.08,
             "sweep": 0.10, "sine": 0.08, "noise": 0.04, "pink": 0.08, "transients": 0.11,
             "one_sided": 0.08}
# The circuit solver's chunking (see circuit.feedback_voltage); the join
# error at these sizes is below 1e-15 V.
SIM_CHUNK, SIM_OVERLAP = 512, 64


def _place(out, clips, ev, kind, peak_db, sign, pos, rng):
    n = min(len(ev), len(out) - pos)
    out[pos:pos + n] += sign * 10.0 ** (peak_db / 20.0) * ev[:n]
    gap = int(rng.uniform(*GAP_SECONDS) * circuit.SAMPLE_RATE)
    end = min(len(out), pos + n + gap)
    clips.append({"start": pos, "end": end, "kind": kind, "peak_db": round(float(peak_db), 2),
                  "sign": int(sign)})
    return end


def random_timeline(seed, seconds):
    rng = np.random.default_rng(seed)
    n_total = int(seconds * circuit.SAMPLE_RATE)
    out = np.zeros(n_total)
    clips = []
    kinds, shares = list(LEVEL_MIX), np.array(list(LEVEL_MIX.values()))
    pos, i = 0, 0
    while pos < n_total - circuit.SAMPLE_RATE // 10:
        kind = str(rng.choice(kinds, p=shares / shares.sum()))
        lo, hi = HIGH_RANGE_DB if i % 2 else LOW_RANGE_DB
        peak_db = rng.uniform(lo, hi)
        sign = 1 if rng.random() < 0.5 else -1
        pos = _place(out, clips, guitar_synth.level_event(rng, kind), kind, peak_db, sign, pos, rng)
        i += 1
    return out, clips


def test_timeline(seed):
    rng = np.random.default_rng(seed)
    pieces = []
    for lo, hi in TEST_BANDS_DB:
        for kind in guitar_synth.LEVEL_EVENT_KINDS:
            ev = guitar_synth.level_event(rng, kind)[: int(TEST_CLIP_SECONDS * circuit.SAMPLE_RATE)]
            pieces.append((ev, kind, rng.uniform(lo, hi), 1 if rng.random() < 0.5 else -1))
    n_total = sum(len(p[0]) + int(GAP_SECONDS[1] * circuit.SAMPLE_RATE) for p in pieces)
    out = np.zeros(n_total)
    clips = []
    pos = 0
    for ev, kind, peak_db, sign in pieces:
        pos = _place(out, clips, ev, kind, peak_db, sign, pos, rng)
    return out[:pos], clips


def network_input_signal(part):
    spec = SETS[part]
    if part == "test":
        x, clips = test_timeline(spec["seed"])
    else:
        x, clips = random_timeline(spec["seed"], spec["seconds"])
    b, a = circuit.first_order_highpass(20.0)
    return signal.lfilter(b, a, x), clips


def _simulate(args):
    in_path, t_path, index = args
    x = np.load(in_path).astype(np.float64)
    y = circuit.simulate(x, circuit.SETTINGS[index], chunk=SIM_CHUNK, overlap=SIM_OVERLAP)
    np.save(t_path + ".tmp.npy", y.astype(np.float32))
    os.replace(t_path + ".tmp.npy", t_path)
    return t_path, float(np.sqrt(np.mean(y ** 2)))


def build(data_dir, parts=("train", "valid", "test"), jobs=3, log=print):
    """Writes <set>_input.npy, <set>_clips.json and <set>_target_<index>.npy;
    what exists already is kept. Circuit runs go `jobs` side by side."""
    os.makedirs(data_dir, exist_ok=True)
    work = []
    for part in parts:
        in_path = os.path.join(data_dir, f"{part}_input.npy")
        if not os.path.exists(in_path):
            x, clips = network_input_signal(part)
            with open(os.path.join(data_dir, f"{part}_clips.json"), "w") as f:
                json.dump(clips, f)
            np.save(in_path, x.astype(np.float32))
            log(f"{part}: {len(x) / circuit.SAMPLE_RATE:.1f} s, {len(clips)} clips, "
                f"peak {np.max(np.abs(x)):.3f}")
        for index in range(len(circuit.SETTINGS)):
            t_path = os.path.join(data_dir, f"{part}_target_{index}.npy")
            if not os.path.exists(t_path):
                work.append((in_path, t_path, index))
    env = {"OMP_NUM_THREADS": "1", "OPENBLAS_NUM_THREADS": "1"}
    os.environ.update(env)
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        for t_path, rms in pool.map(_simulate, work):
            log(f"{os.path.basename(t_path)}: rms {rms:.4f}")


def load(data_dir, part, index):
    x = np.load(os.path.join(data_dir, f"{part}_input.npy"))
    y = np.load(os.path.join(data_dir, f"{part}_target_{index}.npy"))
    return x, y


def load_clips(data_dir, part):
    with open(os.path.join(data_dir, f"{part}_clips.json")) as f:
        return json.load(f)


if __name__ == "__main__":
    import sys
    here = os.path.dirname(os.path.abspath(__file__))
    build(sys.argv[1] if len(sys.argv) > 1
          else os.path.join(os.path.dirname(os.path.dirname(here)), "build-train", "data-full"))
