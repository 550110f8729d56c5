"""Damps one unit's recurrence in a training checkpoint so the network has a
single state at rest.

  /usr/bin/python3 tools/train/damp_rest_state.py --index 0 --unit 22 --scale 0.9

A network can learn two stable states in silence: a small pulse of one sign
moves its output at rest to another constant, the next pulse of the other
sign moves it back. The 35 Hz high-pass after the network removes the
constant, but every switch is a step that is heard. The loss cannot see it
(it leaves out the error's mean over each window), and the gradient through
a 1024-sample window hardly reaches the slow loop that holds the second
state. Scaling the recurrent weights into the four gates of one unit of that
loop breaks it; training then goes on from the damped weights.

`--scan` lists, per unit, the gap between the rest states left when that
unit's recurrence is scaled by `--scale`, to find the unit to damp. The
chosen change is applied to the latest and the best weights of
tools/train/checkpoints/model<index>/latest.pt, the best epoch is chosen
anew from here on, and the step is logged in progress.log.
"""

import argparse
import copy
import os
import sys

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import network  # noqa: E402
import train_model  # noqa: E402


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--index", type=int, required=True)
    p.add_argument("--unit", type=int, default=None)
    p.add_argument("--scale", type=float, default=0.9)
    p.add_argument("--scan", action="store_true", help="only list the gap per damped unit")
    args = p.parse_args()
    torch.set_num_threads(1)
    ckpt_dir = os.path.join(HERE, "checkpoints", f"model{args.index}")
    path = os.path.join(ckpt_dir, "latest.pt")
    ck = torch.load(path)
    model = network.ResidualLSTM()
    model.load_state_dict(ck["model"])
    gap_before = network.rest_state_gap(model)
    print(f"epoch {ck['state']['epoch']}: gap between the rest states {gap_before:.2e}")
    if args.scan:
        for unit in range(network.HIDDEN):
            damped = copy.deepcopy(model)
            network.damp_recurrence(damped, unit, args.scale)
            print(f"unit {unit}: {network.rest_state_gap(damped):.2e}", flush=True)
        return 0
    if args.unit is None:
        p.error("--unit is needed unless --scan")
    for key in ("best_model", "model"):
        model.load_state_dict(ck[key])
        network.damp_recurrence(model, args.unit, args.scale)
        ck[key] = {k: t.clone() for k, t in model.state_dict().items()}
    gap_after = network.rest_state_gap(model)
    state = ck["state"]
    state.setdefault("damped", []).append({"epoch": state["epoch"], "unit": args.unit, "scale": args.scale})
    state["best_score"] = float("inf")
    state["plateau_best"] = float("inf")
    state["stalled"] = 0
    train_model.save_atomic(ck, path)
    with open(os.path.join(ckpt_dir, "progress.log"), "a") as f:
        f.write(f"after epoch {state['epoch']}: recurrence of unit {args.unit} scaled by "
                f"{args.scale:g} (damp_rest_state.py): gap between the rest states "
                f"{gap_before:.2e} -> {gap_after:.2e}; best epoch chosen anew\n")
    print(f"gap {gap_before:.2e} -> {gap_after:.2e}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
