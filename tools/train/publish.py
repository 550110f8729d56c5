"""Exports the best checkpoint of every model, writes the test fixtures and
reports each model's validation ESR, loudness, polarity and training time."""

import json
import os
import sys

import numpy as np
import torch

import circuit
import dataset
import export_model
import fixtures
import guitar_synth
import network


def esr_after_chain_highpass(pred, target):
    p = circuit.chain_highpass_35(np.asarray(pred, np.float64))
    t = circuit.chain_highpass_35(np.asarray(target, np.float64))
    return float(np.sum((t - p) ** 2) / np.sum(t ** 2))


def largest_offset(pred, target, window=48000):
    """Largest mean error over one-second windows: an output offset that the
    network latches onto in some passages shows up here."""
    e = np.asarray(pred, np.float64) - np.asarray(target, np.float64)
    n = len(e) // window
    return float(np.max(np.abs(e[:n * window].reshape(n, window).mean(axis=1))))


def export(work_dir, resources_dir, index):
    ck_path = os.path.join(work_dir, "ckpt", f"model{index}", "best.pt")
    latest_path = os.path.join(work_dir, "ckpt", f"model{index}", "latest.pt")
    if os.path.exists(ck_path):
        ck = torch.load(ck_path)
    elif os.path.exists(latest_path):
        # train_model.py now keeps the best weights inside its one checkpoint
        ck = torch.load(latest_path)
        ck["model"] = ck["best_model"]
    else:
        return None
    path = os.path.join(resources_dir, fixtures.model_file_name(index))
    export_model.write_model(ck["model"], path)
    export_model.check_round_trip(ck["model"], path)
    return ck


def measure(work_dir, resources_dir, index, ck, riff):
    model, _ = export_model.read_model(os.path.join(resources_dir, fixtures.model_file_name(index)))
    x_val, y_val = dataset.load(os.path.join(work_dir, "data"), "valid", index)
    pred = network.run_long(model, x_val)
    x_ref = circuit.network_input(riff, index).astype(np.float32)
    # The riff followed by a second of silence: the tail shows whether the
    # network comes to rest (no latched offset, no self-oscillation).
    with_rest = fixtures.plain_forward(model, np.concatenate([x_ref, np.zeros(48000, np.float32)]))
    model_out = with_rest[:len(x_ref)]
    tail = with_rest[-24000:].astype(np.float64)
    circuit_out = circuit.simulate(x_ref.astype(np.float64), circuit.SETTINGS[index])
    weights = np.concatenate([p.detach().numpy().ravel() for p in model.parameters()])
    summary_path = os.path.join(work_dir, "ckpt", f"model{index}", "summary.json")
    summary = json.load(open(summary_path)) if os.path.exists(summary_path) else {}
    latest_path = os.path.join(work_dir, "ckpt", f"model{index}", "latest.pt")
    state = torch.load(latest_path)["state"] if os.path.exists(latest_path) else ck["state"]
    return {
        "index": index, "file": fixtures.model_file_name(index),
        "setting": circuit.SETTINGS[index].name,
        "val_esr": esr_after_chain_highpass(pred, y_val),
        "val_esr_raw": float(np.sum((y_val - pred) ** 2) / np.sum(y_val.astype(np.float64) ** 2)),
        "val_largest_offset": largest_offset(pred, y_val),
        "best_epoch": ck["state"].get("best_epoch"), "epochs_run": len(state["history"]),
        "train_minutes": state["train_seconds"] / 60.0,
        "minutes_to_best": ck["state"]["train_seconds"] / 60.0,
        "threads": ck["args"]["threads"], "epochs_planned": ck["args"]["epochs"],
        "stopped_early": summary.get("stopped_early"),
        # the chain inverts the input at this position; the polarity of the
        # model itself is the sign of its output against its own input
        "riff_loudness_model_db": circuit.loudness_after_compensation_db(model_out, riff, index),
        "riff_loudness_circuit_db": circuit.loudness_after_compensation_db(circuit_out, riff, index),
        "model_polarity": 1 if fixtures.correlation(model_out, x_ref) > 0 else -1,
        "max_abs_weight": float(np.max(np.abs(weights))),
        "rest_output_dc": float(np.mean(tail)), "rest_output_ac_rms": float(np.std(tail)),
        "max_abs_weight_except_input": max(float(p.detach().abs().max())
                                           for n, p in model.named_parameters()
                                           if n != "rec.weight_ih_l0"),
    }


def markdown_table(rows):
    lines = ["| position (index, file) | voice | validation ESR (raw) | best epoch / epochs run"
             " | training time | loudness: strum (riff) | polarity | largest weight: input (others) |",
             "|---|---|---|---|---|---|---|---|"]
    for r in rows:
        lines.append(
            f"| {r['index'] + 1} ({r['index']}, {r['file']}) | {r['setting']}"
            f" | {100 * r['val_esr']:.2f} % ({100 * r['val_esr_raw']:.2f} %)"
            f" | {r['best_epoch']} / {r['epochs_run']}"
            f" | {r['train_minutes']:.0f} min (best after {r['minutes_to_best']:.0f}), {r['threads']} thread"
            f" | {r['fixture_loudness_db']:+.2f} dB ({r['riff_loudness_model_db']:+.2f} dB)"
            f" | {'inverted' if r['model_polarity'] < 0 else 'normal'}"
            f" | {r['max_abs_weight']:.0f} (others {r['max_abs_weight_except_input']:.1f}) |")
    return "\n".join(lines) + "\n"


def main(work_dir, repo, threads=1):
    torch.set_num_threads(threads)
    resources_dir = os.path.join(repo, "resources")
    fixture_dir = os.path.join(repo, "tests", "fixtures", "models")
    riff = guitar_synth.reference_riff()
    rows = []
    for index in range(5):
        ck = export(work_dir, resources_dir, index)
        if ck is None:
            print(f"model {index}: no checkpoint yet")
            continue
        rows.append(measure(work_dir, resources_dir, index, ck, riff))
    exported = [r["index"] for r in rows]
    doc = fixtures.write(resources_dir, fixture_dir, exported)
    for r, f in zip(rows, doc["models"]):
        r["fixture_loudness_db"] = f["loudness_db"]
        r["fixture_polarity"] = f["polarity"]
    with open(os.path.join(work_dir, "report.json"), "w") as f:
        json.dump(rows, f, indent=1)
    print("model      setting              val ESR 35 Hz HP (raw)  loudness strum / riff (circuit)"
          "   polarity  best/run epochs  minutes  max|w|")
    for r in rows:
        print(f"{r['file']:<10} {r['setting']:<20} {100 * r['val_esr']:6.3f} % ({100 * r['val_esr_raw']:6.3f} %)"
              f"   {r['fixture_loudness_db']:+6.2f} / {r['riff_loudness_model_db']:+6.2f}"
              f" ({r['riff_loudness_circuit_db']:+6.2f}) dB"
              f"   {r['model_polarity']:+d}        {r['best_epoch']}/{r['epochs_run']}"
              f"   {r['train_minutes']:7.1f}  {r['max_abs_weight']:.1f}")
    for r in rows:
        print(f"{r['file']}: at rest after the riff: dc {r['rest_output_dc']:+.2e},"
              f" ac rms {r['rest_output_ac_rms']:.2e}; largest 1 s offset on validation"
              f" {r['val_largest_offset']:.2e}")
    with open(os.path.join(work_dir, "report.md"), "w") as f:
        f.write(markdown_table(rows))
    if rows:
        levels = [r["fixture_loudness_db"] for r in rows]
        print(f"loudness spread on the reference strum: {max(levels) - min(levels):.2f} dB")


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.dirname(here)), "build-train"),
         os.path.dirname(os.path.dirname(here)))
