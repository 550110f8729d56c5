"""Ships the best (or the last) epoch of each full-range training as the model files.

  /usr/bin/python3 tools/train/ship.py --indices 0,1,2,3,4

For every index: writes resources/Wm3<index+1>.json from the best (with
`--epoch latest`, the last) weights in
tools/train/checkpoints/model<index>/latest.pt, with the output at rest moved
to 0 through the dense bias (checked bit for bit after writing), then rewrites the fixtures of the C++ tests (tests/fixtures/models):
the reference-clip outputs (fixtures.py) and the level-sweep fixture:

  level_sweep_input.f32      a guitar-like clip of the test set (a strum) at
                             three network-input peaks, LEVEL_SWEEP_DB, one
                             after the other, each followed by silence
  Wm3N_level_sweep_circuit.f32  the circuit's output for it at position N
  level_sweep.json           segment bounds, and per model the ESR after the
                             35 Hz high-pass in each segment and its bar

Run it only for models that beat the shipped ones on the test set
(report.py); the bar per segment is twice the measured ESR, at least 0.1 %.
"""

import argparse
import json
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import circuit  # noqa: E402
import dataset  # noqa: E402
import export_model  # noqa: E402
import fixtures  # noqa: E402
import network  # noqa: E402

LEVEL_SWEEP_DB = (-30.0, -12.0, 6.0)
SEGMENT_SECONDS, REST_SECONDS = 0.3, 0.1


def level_sweep_input(data_dir):
    """The first strum of the test set, renormalised to each level."""
    clips = dataset.load_clips(data_dir, "test")
    x = np.load(os.path.join(data_dir, "test_input.npy")).astype(np.float64)
    c = next(c for c in clips if c["kind"] == "strum")
    clip = x[c["start"]:c["start"] + int(SEGMENT_SECONDS * circuit.SAMPLE_RATE)]
    clip = clip / np.max(np.abs(clip))
    rest = np.zeros(int(REST_SECONDS * circuit.SAMPLE_RATE))
    pieces, bounds, pos = [], [], 0
    for level in LEVEL_SWEEP_DB:
        pieces += [clip * 10.0 ** (level / 20.0), rest]
        bounds.append([pos, pos + len(clip) + len(rest)])
        pos += len(clip) + len(rest)
    return np.concatenate(pieces).astype(np.float32), bounds


def segment_esrs(pred, target, bounds):
    p = circuit.chain_highpass_35(np.asarray(pred, np.float64))
    t = circuit.chain_highpass_35(np.asarray(target, np.float64))
    return [float(np.sum((t[a:b] - p[a:b]) ** 2) / np.sum(t[a:b] ** 2)) for a, b in bounds]


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--indices", default="0,1,2,3,4")
    p.add_argument("--data-dir", default=os.path.join(REPO, "build-train", "data-full"))
    p.add_argument("--epoch", choices=("best", "latest"), default="best",
                   help="the epoch with the best validation score, or the last one trained")
    args = p.parse_args()
    torch.set_num_threads(1)
    resources = os.path.join(REPO, "resources")
    fixture_dir = os.path.join(REPO, "tests", "fixtures", "models")
    for index in (int(v) for v in args.indices.split(",")):
        ck = torch.load(os.path.join(HERE, "checkpoints", f"model{index}", "latest.pt"))
        model = network.ResidualLSTM()
        weights, shipped_epoch = ((ck["best_model"], ck["state"]["best_epoch"]) if args.epoch == "best"
                                  else (ck["model"], ck["state"]["epoch"]))
        model.load_state_dict(weights)
        offset = network.remove_rest_offset(model)
        path = os.path.join(resources, fixtures.model_file_name(index))
        export_model.write_model(model.state_dict(), path)
        export_model.check_round_trip(model.state_dict(), path)
        print(f"{path}: rest offset {offset:+.2e} removed, gap between the rest states "
              f"{network.rest_state_gap(model):.1e}")
        print(f"{path}: epoch {shipped_epoch} of {ck['state']['epoch']}")
    fixtures.write(resources, fixture_dir)

    x, bounds = level_sweep_input(args.data_dir)
    x.astype("<f4").tofile(os.path.join(fixture_dir, "level_sweep_input.f32"))
    doc = {"input": "level_sweep_input.f32", "sample_rate": circuit.SAMPLE_RATE,
           "levels_db": list(LEVEL_SWEEP_DB), "segments": bounds,
           "esr_definition": "sum((circuit - model)^2) / sum(circuit^2) over the segment, both "
                             "through the 35 Hz second-order high-pass first, model run from "
                             "zero state over the whole input",
           "models": []}
    for index in range(5):
        name = fixtures.model_file_name(index)
        y = circuit.simulate(x.astype(np.float64), circuit.SETTINGS[index], chunk=512, overlap=64)
        out_name = name.replace(".json", "_level_sweep_circuit.f32")
        y.astype("<f4").tofile(os.path.join(fixture_dir, out_name))
        model, _ = export_model.read_model(os.path.join(resources, name))
        esr = segment_esrs(fixtures.plain_forward(model, x), y, bounds)
        bars = [max(0.001, float(f"{2 * e:.2g}")) for e in esr]
        doc["models"].append({"file": name, "circuit_output": out_name, "esr": esr, "esr_bar": bars})
        print(name, " ".join(f"{100 * e:.3f} % (bar {100 * b:.2g} %)" for e, b in zip(esr, bars)))
    with open(os.path.join(fixture_dir, "level_sweep.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
