"""Trains the network of one Boost position for a while, resumable.

  /usr/bin/python3 tools/train/train_model.py --index 4 --minutes 15

Each call resumes from `<ckpt-dir>/latest.pt` (or, when there is none,
starts from the shipped model file), trains whole epochs until `--minutes`
have passed or `--epochs` are done, and writes the checkpoint after every
epoch. The checkpoint is one small file: weights, Adam state, the schedule,
the history, and the weights of the best epoch so far. Every epoch also
appends a line to `<ckpt-dir>/progress.log`.

Truncated backpropagation over the level-spread training set: segments at a
random offset per epoch, each with a random sign (the circuit is
odd-symmetric, so a negated segment with its negated target is a valid
example: over the epochs every segment is seen both ways up), shuffled into
batches; a warm-up stretch without gradients, then an Adam step after every
window with the state carried on. The loss weighs every sample by the
target's local energy (network.energy_weights), so quiet and loud passages
count alike. The per-epoch random numbers depend on the seed and the epoch
only, so a resumed run takes the same path as an uninterrupted one.
"""

import argparse
import json
import os
import sys
import time
from datetime import datetime, timezone

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import circuit  # noqa: E402
import dataset  # noqa: E402
import export_model  # noqa: E402
import network  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


def parse_args(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--index", type=int, required=True, help="boost index 0..4")
    p.add_argument("--epochs", type=int, default=1000, help="stop after this many epochs")
    p.add_argument("--minutes", type=float, default=15.0,
                   help="start no epoch after this many minutes of this call")
    p.add_argument("--threads", type=int, default=1)
    p.add_argument("--batch", type=int, default=64)
    p.add_argument("--window", type=int, default=1024, help="TBPTT window (samples)")
    p.add_argument("--windows-per-segment", type=int, default=11)
    p.add_argument("--warmup", type=int, default=1000)
    p.add_argument("--lr", type=float, default=3e-4)
    p.add_argument("--dense-lr-scale", type=float, default=3.0,
                   help="learning-rate factor of the dense layer, whose weights must grow "
                        "for the network to reach the circuit's output at high levels")
    p.add_argument("--lr-min", type=float, default=2e-5)
    p.add_argument("--patience", type=int, default=6,
                   help="epochs without a 1 %% relative gain before the rate halves")
    p.add_argument("--symmetry", type=float, default=30.0,
                   help="weight of the odd-symmetry term; 0 trains without mirrored pairs")
    p.add_argument("--seed", type=int, default=None, help="default 200 + index")
    p.add_argument("--data-dir", default=os.path.join(REPO, "build-train", "data-full"))
    p.add_argument("--ckpt-dir", default=None,
                   help="default tools/train/checkpoints/model<index>")
    p.add_argument("--init", default=None,
                   help="model file to start from when there is no checkpoint "
                        "(default: the shipped resources/Wm3<index+1>.json)")
    p.add_argument("--stop-at", default=None,
                   help="UTC time HH:MM after which no new epoch is started")
    return p.parse_args(argv)


def next_learning_rate(args, state, score):
    """Halve the rate when the validation score stalls for `patience` epochs."""
    if score < state["plateau_best"] * 0.99:
        state["plateau_best"] = score
        state["stalled"] = 0
    else:
        state["stalled"] += 1
        if state["stalled"] >= args.patience:
            state["lr"] = max(args.lr_min, 0.5 * state["lr"])
            state["stalled"] = 0


def past_stop_time(stop_at):
    if not stop_at:
        return False
    now = datetime.now(timezone.utc)
    hh, mm = (int(v) for v in stop_at.split(":"))
    return (now.hour, now.minute) >= (hh, mm)


def clip_esrs(pred, target, clips):
    """ESR of every clip (with the silence after it), both signals through
    the plug-in's 35 Hz high-pass first."""
    p = circuit.chain_highpass_35(np.asarray(pred, np.float64))
    t = circuit.chain_highpass_35(np.asarray(target, np.float64))
    out = []
    for c in clips:
        a, b = c["start"], c["end"]
        out.append(float(np.sum((t[a:b] - p[a:b]) ** 2) / (np.sum(t[a:b] ** 2) + 1e-20)))
    return np.array(out)


def validate(model, x_val, y_val, clips):
    """Clip ESRs on the validation set: geometric mean (the score that picks
    the checkpoint and drives the schedule: a clip ten times better counts the
    same on every level, so neither the loudest nor the quietest clips rule),
    mean, median and largest."""
    e = clip_esrs(network.run_long(model, x_val), y_val, clips)
    return {"val_geo": float(np.exp(np.mean(np.log(e + 1e-12)))), "val_mean": float(np.mean(e)),
            "val_median": float(np.median(e)), "val_worst": float(np.max(e))}


def save_atomic(obj, path):
    tmp = path + ".tmp"
    torch.save(obj, tmp)
    os.replace(tmp, path)


def train_epoch(model, opt, args, x, y, w, epoch, buffers):
    rng = np.random.default_rng(args.seed * 100003 + epoch)
    seg_len = args.warmup + args.window * args.windows_per_segment
    offset = int(rng.integers(0, seg_len))
    starts = np.arange(offset, len(x) - seg_len, seg_len)
    rng.shuffle(starts)
    signs = np.where(rng.random(len(starts)) < 0.5, -1.0, 1.0).astype(np.float32)
    xb, yb, wb = buffers
    losses = []
    # With the symmetry term every segment comes twice, the second copy
    # negated, in the second half of the batch.
    mirrored = args.symmetry > 0
    distinct = args.batch // 2 if mirrored else args.batch
    for b0 in range(0, len(starts) - distinct + 1, distinct):
        for k, s in enumerate(starts[b0:b0 + distinct]):
            xb[k, :, 0] = signs[b0 + k] * x[s:s + seg_len]
            yb[k, :, 0] = signs[b0 + k] * y[s:s + seg_len]
            wb[k, :, 0] = w[s:s + seg_len]
        if mirrored:
            xb[distinct:2 * distinct] = -xb[:distinct]
            yb[distinct:2 * distinct] = -yb[:distinct]
            wb[distinct:2 * distinct] = wb[:distinct]
        xt, yt, wt = torch.from_numpy(xb), torch.from_numpy(yb), torch.from_numpy(wb)
        with torch.no_grad():
            _, state = model(xt[:, :args.warmup])
        for k in range(args.windows_per_segment):
            lo = args.warmup + k * args.window
            hi = lo + args.window
            pred, state = model(xt[:, lo:hi], state)
            loss = network.weighted_loss(pred, yt[:, lo:hi], wt[:, lo:hi])
            if mirrored:
                loss = loss + args.symmetry * network.symmetry_loss(pred, wt[:, lo:hi])
            opt.zero_grad(set_to_none=False)
            loss.backward()
            torch.nn.utils.clip_grad_norm_(model.parameters(), 1.0)
            opt.step()
            state = tuple(s.detach() for s in state)
            losses.append(loss.item())
    return float(np.mean(losses))


def make_optimizer(model, args):
    dense = [model.lin.weight, model.lin.bias]
    rec = [p for n, p in model.named_parameters() if n.startswith("rec.")]
    return torch.optim.Adam([{"params": rec, "lr_scale": 1.0},
                             {"params": dense, "lr_scale": args.dense_lr_scale}], lr=args.lr)


def main(argv=None):
    args = parse_args(argv)
    if args.seed is None:
        args.seed = 200 + args.index
    if args.ckpt_dir is None:
        args.ckpt_dir = os.path.join(HERE, "checkpoints", f"model{args.index}")
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    os.makedirs(args.ckpt_dir, exist_ok=True)
    latest_path = os.path.join(args.ckpt_dir, "latest.pt")
    log_path = os.path.join(args.ckpt_dir, "progress.log")

    setting = circuit.SETTINGS[args.index]
    x, y = dataset.load(args.data_dir, "train", args.index)
    w = network.energy_weights(y, setting.small_signal_gain(), setting.volume)
    x_val, y_val = dataset.load(args.data_dir, "valid", args.index)
    clips_val = dataset.load_clips(args.data_dir, "valid")

    model = network.ResidualLSTM()
    opt = make_optimizer(model, args)
    if os.path.exists(latest_path):
        ck = torch.load(latest_path)
        model.load_state_dict(ck["model"])
        opt.load_state_dict(ck["optimizer"])
        state = ck["state"]
        best = ck["best_model"]
        print(f"[{args.index}] resumed at epoch {state['epoch']}", flush=True)
        if not state.get("rest_offset_removed"):
            # Checkpoints trained before the loss held the offset had drifted
            # to rest outputs of up to 0.43: move them back to 0 once.
            offsets = [network.remove_rest_offset(model)]
            held = network.ResidualLSTM()
            held.load_state_dict(best)
            offsets.append(network.remove_rest_offset(held))
            best = {k: t.clone() for k, t in held.state_dict().items()}
            state["rest_offset_removed"] = offsets
            with open(log_path, "a") as f:
                f.write(f"rest offsets {offsets[0]:+.4f} (latest) and {offsets[1]:+.4f} (best) "
                        "moved to 0 through the dense bias\n")
    else:
        init = args.init or os.path.join(REPO, "resources", f"Wm3{args.index + 1}.json")
        start, _ = export_model.read_model(init)
        model.load_state_dict(start.state_dict())
        # Slope the dense layer must add at the top of the range: the circuit
        # passes x times its volume (non-inverting) or nothing of x (inverting).
        slope = -1.0 if setting.inverting else setting.volume - 1.0
        units = network.add_linear_pair(model, x_val[:480000], slope)
        model.eval()
        v = validate(model, x_val, y_val, clips_val)
        state = {"epoch": 0, "history": [], "train_seconds": 0.0, "lr": args.lr,
                 "rest_offset_removed": [network.remove_rest_offset(model)] * 2,
                 "plateau_best": float("inf"), "stalled": 0, "init": os.path.relpath(init, REPO),
                 "linear_pair": units, "init_validation": v, "best_epoch": 0,
                 "best_score": v["val_geo"]}
        best = {k: t.clone() for k, t in model.state_dict().items()}
        with open(log_path, "a") as f:
            f.write(f"start from {state['init']}, units {units} made a linear pair: validation "
                    f"clip ESR mean {100 * v['val_mean']:.3f} %, geometric mean "
                    f"{100 * v['val_geo']:.3f} %, median {100 * v['val_median']:.3f} %, "
                    f"worst {100 * v['val_worst']:.2f} %\n")

    if args.symmetry > 0 and "symmetry_from" not in state:
        # The epochs before the symmetry term were chosen without regard to
        # even harmonics: the best epoch is picked anew from here on.
        state["symmetry_from"] = state["epoch"]
        state["best_score"] = float("inf")
        state["plateau_best"] = float("inf")
        state["stalled"] = 0
        with open(log_path, "a") as f:
            f.write(f"from epoch {state['epoch']}: odd-symmetry term, weight {args.symmetry:g}, "
                    "mirrored pairs in every batch; best epoch chosen anew\n")
    elif args.symmetry > 0 and state.get("symmetry_weight", 10.0) != args.symmetry:
        with open(log_path, "a") as f:
            f.write(f"from epoch {state['epoch']}: odd-symmetry weight {args.symmetry:g}\n")
    state["symmetry_weight"] = args.symmetry

    seg_len = args.warmup + args.window * args.windows_per_segment
    buffers = tuple(np.zeros((args.batch, seg_len, 1), np.float32) for _ in range(3))
    t_start = time.time()
    while state["epoch"] < args.epochs:
        if past_stop_time(args.stop_at) or time.time() - t_start > 60.0 * args.minutes:
            break
        epoch = state["epoch"]
        for g in opt.param_groups:
            g["lr"] = state["lr"] * g["lr_scale"]
        t0 = time.time()
        model.train()
        loss = train_epoch(model, opt, args, x, y, w, epoch, buffers)
        model.eval()
        v = validate(model, x_val, y_val, clips_val)
        dt = time.time() - t0
        finite = all(torch.isfinite(p).all() for p in model.parameters())
        state["epoch"] = epoch + 1
        state["train_seconds"] += dt
        entry = {"epoch": epoch + 1, "loss": loss, **v, "seconds": dt, "lr": state["lr"]}
        state["history"].append(entry)
        next_learning_rate(args, state, v["val_geo"])
        if not finite:
            # Go back to the best weights with a fresh optimiser and half the rate.
            model.load_state_dict(best)
            opt = make_optimizer(model, args)
            state["lr"] = max(args.lr_min, 0.5 * state["lr"])
            entry["non_finite"] = True
        improved = finite and v["val_geo"] < state["best_score"]
        if improved:
            state["best_score"] = v["val_geo"]
            state["best_epoch"] = epoch + 1
            best = {k: t.clone() for k, t in model.state_dict().items()}
        save_atomic({"model": model.state_dict(), "optimizer": opt.state_dict(), "state": state,
                     "best_model": best, "args": vars(args)}, latest_path)
        line = (f"{datetime.now(timezone.utc):%Y-%m-%d %H:%M} epoch {epoch + 1} loss {loss:.5f} "
                f"validation clip ESR geometric mean {100 * v['val_geo']:.3f} % mean {100 * v['val_mean']:.3f} % median "
                f"{100 * v['val_median']:.3f} % worst {100 * v['val_worst']:.2f} % "
                f"lr {entry['lr']:.2e} {dt:.0f} s{' best' if improved else ''}")
        with open(log_path, "a") as f:
            f.write(line + "\n")
        print(f"[{args.index}] {line}{'' if finite else ' (non-finite weights: back to the best)'}",
              flush=True)
    summary = {"index": args.index, "epochs_run": state["epoch"], "best_epoch": state["best_epoch"],
               "best_score": state["best_score"], "train_seconds": state["train_seconds"]}
    print(json.dumps(summary), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
