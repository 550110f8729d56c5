"""Reference clip and PyTorch outputs for the C++ model tests.

Files (tests/fixtures/models/):
  clip_input.f32      network input: a synthesised strum times the default
                      pre-gain 0.25, mono float32 little-endian, 48 kHz
  Wm3N_output.f32     PyTorch float32 output of model N for that input,
                      from zero state (LSTM + dense + input), same format
  expectations.json   polarity, loudness and tolerances per model
"""

import json
import os

import numpy as np
import torch

import circuit
import export_model
import guitar_synth

CLIP_SAMPLES = 8192
TOLERANCE = 1e-5


def model_file_name(index):
    return f"Wm3{index + 1}.json"


def plain_forward(model, x, dtype=torch.float32):
    """One pass from zero state over the whole clip."""
    m = model.to(dtype)
    with torch.no_grad():
        y, _ = m(torch.tensor(x, dtype=dtype)[None, :, None])
    model.to(torch.float32)
    return y[0, :, 0].numpy()


def loudness_db(out, clip_input, index):
    """Wet level after the output level 0.4 and the compensation, relative
    to the dry signal (the clip before the 0.25 pre-gain), RMS in dB."""
    wet = np.asarray(out, np.float64) * circuit.DEFAULT_OUTPUT_LEVEL \
        * 10.0 ** (circuit.COMPENSATION_DB[index] / 20.0)
    dry = np.asarray(clip_input, np.float64) / circuit.DEFAULT_PRE_GAIN
    return float(20 * np.log10(np.sqrt(np.mean(wet ** 2)) / np.sqrt(np.mean(dry ** 2))))


def correlation(out, clip_input):
    a = np.asarray(out, np.float64)
    b = np.asarray(clip_input, np.float64)
    a, b = a - a.mean(), b - b.mean()
    return float(np.sum(a * b) / np.sqrt(np.sum(a * a) * np.sum(b * b)))


def write(resources_dir, fixture_dir, indices=range(5)):
    os.makedirs(fixture_dir, exist_ok=True)
    clip = (guitar_synth.fixture_clip(samples=CLIP_SAMPLES) * circuit.DEFAULT_PRE_GAIN)
    clip = clip.astype("<f4")
    clip.tofile(os.path.join(fixture_dir, "clip_input.f32"))
    models = []
    for index in indices:
        name = model_file_name(index)
        model, _ = export_model.read_model(os.path.join(resources_dir, name))
        out = plain_forward(model, clip).astype("<f4")
        out64 = plain_forward(model, clip.astype(np.float64), torch.float64)
        out_name = name.replace(".json", "_output.f32")
        out.tofile(os.path.join(fixture_dir, out_name))
        r = correlation(out, clip)
        models.append({
            "file": name, "boost_index": index, "output": out_name,
            "compensation_db": circuit.COMPENSATION_DB[index],
            "polarity": 1 if r > 0 else -1, "correlation": round(r, 4),
            "loudness_db": round(loudness_db(out, clip, index), 3),
            "max_abs_output": float(np.max(np.abs(out))),
            "float32_vs_float64_max_diff": float(np.max(np.abs(out - out64))),
        })
    doc = {
        "clip": "clip_input.f32", "samples": CLIP_SAMPLES, "sample_rate": 48000,
        "format": "float32 little-endian, mono, no header",
        "pre_gain": circuit.DEFAULT_PRE_GAIN, "output_level": circuit.DEFAULT_OUTPUT_LEVEL,
        "output_tolerance": TOLERANCE,
        "loudness_definition": "20*log10(rms(output) * output_level * 10^(compensation_db/20)"
                               " / rms(clip / pre_gain))",
        "polarity_definition": "sign of the correlation of output and clip",
        "loudness_band_db": 1.5,
        "models": models,
    }
    with open(os.path.join(fixture_dir, "expectations.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    return doc
