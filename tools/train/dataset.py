"""Training and validation sets: network inputs and circuit targets.

The network input is what the plug-in feeds the network: the guitar signal
after the 20 Hz input high-pass, times the drive pre-gain. Guitar peaks of
-30..-3 dBFS at the default pre-gain (0.25) reach the network at -42..-15
dBFS; the sets extend that by 6 dB (-42..-9 dBFS event peaks) for hotter
playing and higher drive settings.
"""

import os

import numpy as np
from scipy import signal

import circuit
import guitar_synth

TRAIN_SEED = 1001
VALID_SEED = 2002
TRAIN_SECONDS = 120.0
VALID_SECONDS = 30.0
NETWORK_PEAK_DB = (-42.0, -9.0)


def network_input_signal(seed, seconds):
    guitar = guitar_synth.synthesise(seed, seconds, peak_db_range=NETWORK_PEAK_DB)
    b, a = circuit.first_order_highpass(20.0)
    return signal.lfilter(b, a, guitar)


def build(data_dir, log=print):
    """Writes {train,valid}_input.npy and {train,valid}_target_<index>.npy."""
    os.makedirs(data_dir, exist_ok=True)
    for part, seed, seconds in (("train", TRAIN_SEED, TRAIN_SECONDS),
                                ("valid", VALID_SEED, VALID_SECONDS)):
        in_path = os.path.join(data_dir, f"{part}_input.npy")
        if os.path.exists(in_path):
            x = np.load(in_path).astype(np.float64)
        else:
            x = network_input_signal(seed, seconds)
            np.save(in_path, x.astype(np.float32))
            log(f"{part}: {len(x) / circuit.SAMPLE_RATE:.1f} s, peak {np.max(np.abs(x)):.3f}")
        for index, setting in enumerate(circuit.SETTINGS):
            t_path = os.path.join(data_dir, f"{part}_target_{index}.npy")
            if not os.path.exists(t_path):
                y = circuit.simulate(x.astype(np.float32).astype(np.float64), setting)
                np.save(t_path, y.astype(np.float32))
                log(f"{part} target {index} ({setting.name}): rms {np.sqrt(np.mean(y ** 2)):.4f}")


def load(data_dir, part, index):
    x = np.load(os.path.join(data_dir, f"{part}_input.npy"))
    y = np.load(os.path.join(data_dir, f"{part}_target_{index}.npy"))
    return x, y
