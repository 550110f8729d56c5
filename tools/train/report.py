"""Test-set report of the five models, from model files or checkpoints.

  /usr/bin/python3 tools/train/report.py --source shipped     # resources/Wm3*.json
  /usr/bin/python3 tools/train/report.py --source checkpoint  # best epoch so far
  /usr/bin/python3 tools/train/report.py --source latest      # last epoch so far

Per model, on the test set (dataset.py: every kind of clip in nine fixed
6 dB bands of network-input peak from -46 to +8 dBFS, from a seed that
neither training nor validation uses):

- ESR after the plug-in's 35 Hz high-pass, per clip (with the silence after
  it): the median over all clips of the band and the worst guitar-like clip
  (strum, line, muted, held chord, held note) of the band;
- level error: RMS level of the model against the circuit per clip, in dB;
- harmonics: second and third harmonic of 82 Hz and 440 Hz sines at three
  network levels, model and circuit, in dB below the fundamental;
- latch: a 5 ms one-sided pulse of each size from -40 to +14 dBFS (both
  signs), then silence: the offset from the circuit that is still there
  300-500 ms after the pulse (a latched model stays stuck; the circuit's own
  coupling-capacitor recovery is over by then), and the largest difference
  from the circuit after the 35 Hz high-pass from 50 ms on, both at the
  plug-in's output (default output level 0.4 and the boost compensation),
  in dBFS.

Writes `<out>.md` and `<out>.json` (default tools/train/reports/<source>).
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
import guitar_synth  # noqa: E402
import network  # noqa: E402
import train_model  # noqa: E402

SINE_FREQS = (82.41, 440.0)
SINE_LEVELS_DB = (-30.0, -12.0, 0.0)
SINE_SECONDS = 0.6
LATCH_LEVELS_DB = tuple(range(-40, 15, 6))
LATCH_PULSE_S, LATCH_BEFORE_S, LATCH_AFTER_S = 0.005, 0.2, 0.5
LATCH_BAR_DB = -60.0
FS = circuit.SAMPLE_RATE


def load_model(source, index):
    if source == "shipped":
        model, _ = export_model.read_model(os.path.join(REPO, "resources", f"Wm3{index + 1}.json"))
        return model, "shipped"
    path = os.path.join(HERE, "checkpoints", f"model{index}", "latest.pt")
    if not os.path.exists(path):
        return None, None
    ck = torch.load(path)
    model = network.ResidualLSTM()
    if source == "checkpoint":
        model.load_state_dict(ck["best_model"])
        label = f"epoch {ck['state']['best_epoch']} of {ck['state']['epoch']}"
    else:
        model.load_state_dict(ck["model"])
        label = f"epoch {ck['state']['epoch']}"
    # as ship.py exports it: the output at rest moved to 0 (dense bias only)
    network.remove_rest_offset(model)
    return model, label


def sine_probe(freq, level_db):
    t = np.arange(int(SINE_SECONDS * FS)) / FS
    return 10.0 ** (level_db / 20.0) * np.sin(2 * np.pi * freq * t)


def latch_probe():
    """Pulses of both signs at every level, each followed by silence."""
    n_pulse = int(LATCH_PULSE_S * FS)
    pulse = np.sin(np.pi * np.arange(n_pulse) / n_pulse)
    pieces, marks = [], []
    pos = 0
    for level in LATCH_LEVELS_DB:
        for sign in (1, -1):
            before, after = int(LATCH_BEFORE_S * FS), int(LATCH_AFTER_S * FS)
            piece = np.zeros(before + n_pulse + after)
            piece[before:before + n_pulse] = sign * 10.0 ** (level / 20.0) * pulse
            pieces.append(piece)
            marks.append((level, sign, pos, pos + before, pos + before + n_pulse))
            pos += len(piece)
    return np.concatenate(pieces), marks


def probe_targets(data_dir, index):
    """Circuit outputs for the sines and the latch probe, cached in data_dir."""
    path = os.path.join(data_dir, f"probe_target_{index}.npz")
    if os.path.exists(path):
        return dict(np.load(path))
    setting = circuit.SETTINGS[index]
    out = {}
    for f in SINE_FREQS:
        for lv in SINE_LEVELS_DB:
            out[f"sine_{f}_{lv}"] = circuit.simulate(sine_probe(f, lv), setting, chunk=512, overlap=64)
    out["latch"] = circuit.simulate(latch_probe()[0], setting, chunk=512, overlap=64)
    np.savez(path, **out)
    return out


def harmonics_dbc(y, freq):
    """Second and third harmonic against the fundamental, dB, over the last
    0.4 s of y (a whole number of cycles is not needed: Hann window)."""
    seg = np.asarray(y[-int(0.4 * FS):], np.float64)
    seg = seg - seg.mean()
    spec = np.abs(np.fft.rfft(seg * np.hanning(len(seg))))
    bins = np.fft.rfftfreq(len(seg), 1.0 / FS)

    def amp(f):
        k = int(np.argmin(np.abs(bins - f)))
        return np.max(spec[max(0, k - 2):k + 3])
    a1 = amp(freq)
    return [20 * np.log10(max(amp(h * freq), 1e-30) / a1) for h in (2, 3)]


def run(model, x):
    return fixtures.plain_forward(model, np.asarray(x, np.float32)).astype(np.float64)


def measure(model, index, data_dir, test_x, test_y, clips):
    pred = network.run_long(model, test_x)
    esr = train_model.clip_esrs(pred, test_y, clips)
    p_hp = circuit.chain_highpass_35(pred.astype(np.float64))
    t_hp = circuit.chain_highpass_35(test_y.astype(np.float64))
    level = np.array([10 * np.log10(np.sum(p_hp[c["start"]:c["end"]] ** 2)
                                    / np.sum(t_hp[c["start"]:c["end"]] ** 2)) for c in clips])
    bands = []
    for lo, hi in dataset.TEST_BANDS_DB:
        sel = [k for k, c in enumerate(clips) if lo <= c["peak_db"] < hi]
        guitar = [k for k in sel if clips[k]["kind"] in guitar_synth.GUITAR_LIKE_KINDS]
        worst = max(sel, key=lambda k: esr[k])
        bands.append({
            "band_db": [lo, hi], "median_esr": float(np.median(esr[sel])),
            "worst_guitar_esr": float(np.max(esr[guitar])),
            "worst_esr": float(esr[worst]), "worst_kind": clips[worst]["kind"],
            "median_level_db": float(np.median(level[sel])),
            "worst_guitar_level_db": float(level[guitar][np.argmax(np.abs(level[guitar]))]),
        })
    targets = probe_targets(data_dir, index)
    harmonics = []
    for f in SINE_FREQS:
        for lv in SINE_LEVELS_DB:
            y_model = run(model, sine_probe(f, lv))
            harmonics.append({"freq": f, "level_db": lv,
                              "model_dbc": harmonics_dbc(y_model, f),
                              "circuit_dbc": harmonics_dbc(targets[f"sine_{f}_{lv}"], f)})
    probe, marks = latch_probe()
    y_model, y_circ = run(model, probe), targets["latch"]
    out_gain = circuit.DEFAULT_OUTPUT_LEVEL * 10.0 ** (circuit.COMPENSATION_DB[index] / 20.0)
    hp_model, hp_circ = circuit.chain_highpass_35(y_model), circuit.chain_highpass_35(y_circ)
    latch = []
    for level, sign, start, p0, p1 in marks:
        # Stuck offset: the mean difference from the circuit over the last
        # 200 ms of the rest, each relative to its own level before the
        # pulse; the circuit's coupling capacitors have recovered by then.
        a, b = p1 + int(0.3 * FS), p1 + int(LATCH_AFTER_S * FS)
        stuck = abs(np.mean((y_model[a:b] - np.mean(y_model[start:p0]))
                            - (y_circ[a:b] - np.mean(y_circ[start:p0]))))
        # What is heard: the largest difference after the 35 Hz high-pass
        # from 50 ms after the pulse on.
        a = p1 + int(0.05 * FS)
        heard = np.max(np.abs(hp_model[a:b] - hp_circ[a:b]))
        latch.append({"level_db": level, "sign": sign,
                      "stuck_dbfs": float(20 * np.log10(max(stuck * out_gain, 1e-12))),
                      "heard_dbfs": float(20 * np.log10(max(heard * out_gain, 1e-12)))})
    return {"index": index, "file": f"Wm3{index + 1}.json", "setting": circuit.SETTINGS[index].name,
            "test_esr_all_clips_median": float(np.median(esr)),
            "test_esr_all_clips_mean": float(np.mean(esr)),
            "bands": bands, "harmonics": harmonics, "latch": latch,
            "worst_latch_dbfs": max(e["stuck_dbfs"] for e in latch),
            "worst_heard_after_pulse_dbfs": max(e["heard_dbfs"] for e in latch)}


def pct(v):
    return f"{100 * v:.2f}" if v < 10 else f"{100 * v:.0f}"


def markdown(rows, source):
    out = [f"# Test-set report: {source}", "",
           "ESR after the 35 Hz high-pass in %, per band of network-input peak (dBFS):"
           " median of all clips / worst guitar-like clip.", ""]
    head = "| model | " + " | ".join(f"{lo:+.0f}…{hi:+.0f}" for lo, hi in dataset.TEST_BANDS_DB) + " |"
    out += [head, "|---" * (len(dataset.TEST_BANDS_DB) + 1) + "|"]
    for r in rows:
        out.append(f"| {r['file']} ({r['label']}) | "
                   + " | ".join(f"{pct(b['median_esr'])} / {pct(b['worst_guitar_esr'])}"
                                for b in r["bands"]) + " |")
    out += ["", "Level error in dB (model against circuit, RMS after the 35 Hz high-pass):"
            " median of all clips / largest of the guitar-like clips.", "", head,
            "|---" * (len(dataset.TEST_BANDS_DB) + 1) + "|"]
    for r in rows:
        out.append(f"| {r['file']} | " + " | ".join(
            f"{b['median_level_db']:+.2f} / {b['worst_guitar_level_db']:+.2f}" for b in r["bands"]) + " |")
    out += ["", "Worst clip of any kind per band (ESR %, kind):", "", head,
            "|---" * (len(dataset.TEST_BANDS_DB) + 1) + "|"]
    for r in rows:
        out.append(f"| {r['file']} | " + " | ".join(
            f"{pct(b['worst_esr'])} {b['worst_kind']}" for b in r["bands"]) + " |")
    out += ["", "Harmonics, dB below the fundamental, model (circuit): second, third.", "",
            "| model | " + " | ".join(f"{f:.0f} Hz at {lv:+.0f} dBFS" for f in SINE_FREQS
                                       for lv in SINE_LEVELS_DB) + " |",
            "|---" * (len(SINE_FREQS) * len(SINE_LEVELS_DB) + 1) + "|"]
    for r in rows:
        out.append(f"| {r['file']} | " + " | ".join(
            f"H2 {h['model_dbc'][0]:.0f} ({h['circuit_dbc'][0]:.0f}), H3 {h['model_dbc'][1]:.0f}"
            f" ({h['circuit_dbc'][1]:.0f})" for h in r["harmonics"]) + " |")
    out += ["", "Latch: after a 5 ms one-sided pulse of each peak (dBFS at the network), the output's"
            " stuck offset from the circuit 300–500 ms later / the largest difference from the"
            " circuit after the 35 Hz high-pass 50–500 ms later, both at the plug-in's output"
            f" (output level 0.4, compensation) in dBFS, worse sign; bar {LATCH_BAR_DB:.0f} dBFS.", "",
            "| model | " + " | ".join(f"{lv:+d}" for lv in LATCH_LEVELS_DB) + " | worst |",
            "|---" * (len(LATCH_LEVELS_DB) + 2) + "|"]
    for r in rows:
        cells = []
        for lv in LATCH_LEVELS_DB:
            d = [e for e in r["latch"] if e["level_db"] == lv]
            cells.append(f"{max(e['stuck_dbfs'] for e in d):.0f} / {max(e['heard_dbfs'] for e in d):.0f}")
        out.append(f"| {r['file']} | " + " | ".join(cells)
                   + f" | {r['worst_latch_dbfs']:.0f} / {r['worst_heard_after_pulse_dbfs']:.0f} |")
    out += ["", "| model | all test clips: median ESR | mean ESR |", "|---|---|---|"]
    for r in rows:
        out.append(f"| {r['file']} ({r['label']}) | {pct(r['test_esr_all_clips_median'])} % |"
                   f" {pct(r['test_esr_all_clips_mean'])} % |")
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source", choices=("shipped", "checkpoint", "latest"), default="checkpoint")
    p.add_argument("--data-dir", default=os.path.join(REPO, "build-train", "data-full"))
    p.add_argument("--indices", default="0,1,2,3,4")
    p.add_argument("--out", default=None)
    p.add_argument("--threads", type=int, default=1)
    args = p.parse_args()
    torch.set_num_threads(args.threads)
    out = args.out or os.path.join(HERE, "reports", args.source)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    clips = dataset.load_clips(args.data_dir, "test")
    rows = []
    for index in (int(v) for v in args.indices.split(",")):
        model, label = load_model(args.source, index)
        if model is None:
            print(f"model {index}: no checkpoint")
            continue
        model.eval()
        test_x, test_y = dataset.load(args.data_dir, "test", index)
        r = measure(model, index, args.data_dir, test_x, test_y, clips)
        r["label"] = label
        rows.append(r)
        print(f"{r['file']} ({label}): test median {100 * r['test_esr_all_clips_median']:.3f} %,"
              f" mean {100 * r['test_esr_all_clips_mean']:.2f} %, worst latch"
              f" {r['worst_latch_dbfs']:.0f} dBFS", flush=True)
    with open(out + ".json", "w") as f:
        json.dump(rows, f, indent=1)
    with open(out + ".md", "w") as f:
        f.write(markdown(rows, args.source))
    print(markdown(rows, args.source))


if __name__ == "__main__":
    main()
