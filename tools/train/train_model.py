"""Trains the network of one Boost position, resumable from checkpoints.

  /usr/bin/python3 tools/train/train_model.py --index 4 --epochs 110

Truncated backpropagation: each epoch cuts the training signal into segments
at a random offset, shuffles them into batches, runs a warm-up stretch
without gradients and then updates after every window of the segment,
carrying the state from window to window. Adam with a learning rate that halves
when the validation error stalls; everything is seeded, and the per-epoch random
numbers depend on the epoch only, so a resumed run continues exactly.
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
import network  # noqa: E402


def parse_args(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--index", type=int, required=True, help="boost index 0..4")
    p.add_argument("--epochs", type=int, default=110)
    p.add_argument("--threads", type=int, default=2)
    p.add_argument("--batch", type=int, default=32)
    p.add_argument("--window", type=int, default=1024, help="TBPTT window (samples)")
    p.add_argument("--windows-per-segment", type=int, default=22)
    p.add_argument("--warmup", type=int, default=1000)
    p.add_argument("--lr", type=float, default=3e-3)
    p.add_argument("--lr-min", type=float, default=5e-5)
    p.add_argument("--patience", type=int, default=4,
                   help="epochs without a 1 %% relative gain before the rate halves")
    p.add_argument("--seed", type=int, default=None, help="default 100 + index")
    p.add_argument("--data-dir", required=True)
    p.add_argument("--ckpt-dir", required=True)
    p.add_argument("--stop-at", default=None,
                   help="UTC time HH:MM after which no new epoch is started")
    return p.parse_args(argv)


def next_learning_rate(args, state, esr):
    """Halve the rate when the validation ESR stalls for `patience` epochs.

    Depends on the epoch results only, so the schedule is reproducible, and
    the rate has come down by whatever epoch a run is stopped at.
    """
    if esr < state["plateau_best"] * 0.99:
        state["plateau_best"] = esr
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


def validate(model, x_val, y_val):
    pred = network.run_long(model, x_val).astype(np.float64)
    y = y_val.astype(np.float64)
    raw = float(np.sum((y - pred) ** 2) / np.sum(y ** 2))
    yf, pf = circuit.chain_highpass_35(y), circuit.chain_highpass_35(pred)
    hp = float(np.sum((yf - pf) ** 2) / np.sum(yf ** 2))
    return hp, raw


def selection_score(entry):
    """The checkpoint kept is the one with the lowest of these scores.

    The ESR after the 35 Hz high-pass is what the plug-in hears, but the
    plain ESR also catches a network that latches onto an output offset in
    quiet passages: the high-pass hides the offset, not the thump when it
    switches.
    """
    return max(entry["val_esr"], entry["val_esr_raw"])


def save_atomic(obj, path):
    tmp = path + ".tmp"
    torch.save(obj, tmp)
    os.replace(tmp, path)


def train_epoch(model, opt, args, x, y, epoch, buffers):
    rng = np.random.default_rng(args.seed * 100003 + epoch)
    seg_len = args.warmup + args.window * args.windows_per_segment
    offset = int(rng.integers(0, seg_len))
    starts = np.arange(offset, len(x) - seg_len, seg_len)
    rng.shuffle(starts)
    xb, yb = buffers
    losses = []
    for b0 in range(0, len(starts) - args.batch + 1, args.batch):
        for k, s in enumerate(starts[b0:b0 + args.batch]):
            xb[k, :, 0] = x[s:s + seg_len]
            yb[k, :, 0] = y[s:s + seg_len]
        xt, yt = torch.from_numpy(xb), torch.from_numpy(yb)
        with torch.no_grad():
            _, state = model(xt[:, :args.warmup])
        for w in range(args.windows_per_segment):
            lo = args.warmup + w * args.window
            pred, state = model(xt[:, lo:lo + args.window], state)
            loss = network.training_loss(pred, yt[:, lo:lo + args.window])
            opt.zero_grad(set_to_none=False)
            loss.backward()
            torch.nn.utils.clip_grad_norm_(model.parameters(), 1.0)
            opt.step()
            state = tuple(s.detach() for s in state)
            losses.append(loss.item())
    return float(np.mean(losses))


def main(argv=None):
    args = parse_args(argv)
    if args.seed is None:
        args.seed = 100 + args.index
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    os.makedirs(args.ckpt_dir, exist_ok=True)
    latest_path = os.path.join(args.ckpt_dir, "latest.pt")
    best_path = os.path.join(args.ckpt_dir, "best.pt")

    x, y = dataset.load(args.data_dir, "train", args.index)
    x_val, y_val = dataset.load(args.data_dir, "valid", args.index)

    model = network.ResidualLSTM()
    network.initialise(model, args.seed)
    opt = torch.optim.Adam(model.parameters(), lr=args.lr)
    state = {"epoch": 0, "history": [], "best_esr": float("inf"), "train_seconds": 0.0,
             "lr": args.lr, "plateau_best": float("inf"), "stalled": 0}
    if os.path.exists(latest_path):
        ck = torch.load(latest_path)
        model.load_state_dict(ck["model"])
        opt.load_state_dict(ck["optimizer"])
        state = ck["state"]
        if "best_score" not in state and "best_epoch" in state:
            state["best_score"] = selection_score(state["history"][state["best_epoch"] - 1])
        print(f"[{args.index}] resumed at epoch {state['epoch']}", flush=True)

    seg_len = args.warmup + args.window * args.windows_per_segment
    buffers = (np.zeros((args.batch, seg_len, 1), np.float32),
               np.zeros((args.batch, seg_len, 1), np.float32))
    stopped_early = False
    while state["epoch"] < args.epochs:
        if past_stop_time(args.stop_at):
            stopped_early = True
            break
        epoch = state["epoch"]
        for g in opt.param_groups:
            g["lr"] = state["lr"]
        t0 = time.time()
        model.train()
        loss = train_epoch(model, opt, args, x, y, epoch, buffers)
        model.eval()
        esr_hp, esr_raw = validate(model, x_val, y_val)
        dt = time.time() - t0
        state["epoch"] = epoch + 1
        state["train_seconds"] += dt
        state["history"].append({"epoch": epoch + 1, "loss": loss, "val_esr": esr_hp,
                                 "val_esr_raw": esr_raw, "seconds": dt,
                                 "lr": state["lr"]})
        next_learning_rate(args, state, esr_hp)
        finite = all(torch.isfinite(p).all() for p in model.parameters())
        score = selection_score(state["history"][-1])
        if finite and score < state.get("best_score", float("inf")):
            state["best_esr"] = esr_hp
            state["best_score"] = score
            state["best_epoch"] = epoch + 1
            save_atomic({"model": model.state_dict(), "state": dict(state), "args": vars(args)},
                        best_path)
        save_atomic({"model": model.state_dict(), "optimizer": opt.state_dict(),
                     "state": state, "args": vars(args)}, latest_path)
        print(f"[{args.index}] epoch {epoch + 1}/{args.epochs} loss {loss:.5f} "
              f"val ESR {100 * esr_hp:.3f} % (raw {100 * esr_raw:.3f} %) {dt:.1f} s",
              flush=True)
        if not finite:
            print(f"[{args.index}] non-finite weights, stopping", flush=True)
            break
    summary = {"index": args.index, "epochs_run": state["epoch"], "epochs_planned": args.epochs,
               "stopped_early": stopped_early, "best_esr": state["best_esr"],
               "best_score": state.get("best_score"),
               "best_epoch": state.get("best_epoch"), "train_seconds": state["train_seconds"],
               "threads": args.threads, "batch": args.batch, "window": args.window}
    with open(os.path.join(args.ckpt_dir, "summary.json"), "w") as f:
        json.dump(summary, f, indent=1)
    print(json.dumps(summary), flush=True)


if __name__ == "__main__":
    main()
