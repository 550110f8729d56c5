"""Trains the five models in turns, for as long as it is left running.

  nohup /usr/bin/python3 tools/train/train_background.py --jobs 3 \
      > build-train/background.log 2>&1 &

Builds the data sets when they are missing, then keeps `--jobs` trainings
running side by side (one torch thread each). Each training runs one model
for `--slice` minutes (whole epochs) and exits after writing its checkpoint;
the next slot goes to the model with the fewest epochs that is not running.
So five models share the slots evenly, and a stop at any moment loses at most
the epochs in flight. Progress: tools/train/checkpoints/model<N>/progress.log.
It never runs git: committing the checkpoints is left to whoever watches it.
Stop it with `kill <pid>` (the pid is in build-train/background.pid): it
stops the trainings in flight, which lose only the epoch they were in.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import dataset  # noqa: E402
import train_model  # noqa: E402


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--jobs", type=int, default=3, help="trainings side by side, 1 thread each")
    p.add_argument("--slice", type=float, default=15.0, help="minutes per training turn")
    p.add_argument("--epochs", type=int, default=1000, help="epochs per model, then it stops")
    p.add_argument("--indices", default="0,1,2,3,4")
    p.add_argument("--stop-at", default=None, help="UTC HH:MM: start no epoch after this")
    p.add_argument("--work-dir", default=os.path.join(REPO, "build-train"))
    return p.parse_args()


def epochs_done(index):
    path = os.path.join(HERE, "checkpoints", f"model{index}", "latest.pt")
    if not os.path.exists(path):
        return 0
    try:
        return torch.load(path)["state"]["epoch"]
    except Exception:  # a checkpoint being replaced: try again next round
        return 0


def child_env():
    env = dict(os.environ)
    env["OMP_NUM_THREADS"] = "1"
    env["OPENBLAS_NUM_THREADS"] = "1"
    # Keep freed memory in the heap: every window reallocates the same
    # activations, and touching fresh pages costs more than the arithmetic.
    env["MALLOC_MMAP_THRESHOLD_"] = "4000000000"
    env["MALLOC_TRIM_THRESHOLD_"] = "4000000000"
    env["MALLOC_TOP_PAD_"] = "268435456"
    return env


def main():
    args = parse_args()
    torch.set_num_threads(1)
    data_dir = os.path.join(args.work_dir, "data-full")
    log_dir = os.path.join(args.work_dir, "logs")
    os.makedirs(log_dir, exist_ok=True)
    with open(os.path.join(args.work_dir, "background.pid"), "w") as f:
        f.write(f"{os.getpid()}\n")
    dataset.build(data_dir, jobs=args.jobs)
    indices = [int(v) for v in args.indices.split(",")]
    running = {}
    stopping = []

    def stop(*_):
        stopping.append(True)
        for proc, _ in running.values():
            proc.send_signal(signal.SIGTERM)
    signal.signal(signal.SIGTERM, stop)

    while not stopping:
        waiting = [i for i in indices if i not in running and epochs_done(i) < args.epochs]
        if not waiting and not running:
            break
        if train_model.past_stop_time(args.stop_at) and not running:
            break
        while waiting and len(running) < args.jobs and not train_model.past_stop_time(args.stop_at):
            index = min(waiting, key=epochs_done)
            waiting.remove(index)
            cmd = [sys.executable, os.path.join(HERE, "train_model.py"), "--index", str(index),
                   "--minutes", str(args.slice), "--epochs", str(args.epochs),
                   "--data-dir", data_dir]
            if args.stop_at:
                cmd += ["--stop-at", args.stop_at]
            log = open(os.path.join(log_dir, f"train{index}.log"), "a")
            running[index] = (subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT,
                                               env=child_env()), log)
            print(f"{time.strftime('%H:%M:%S', time.gmtime())} model {index} "
                  f"(epoch {epochs_done(index)}) pid {running[index][0].pid}", flush=True)
        time.sleep(10)
        for index, (proc, log) in list(running.items()):
            if proc.poll() is not None:
                log.close()
                del running[index]
                print(f"{time.strftime('%H:%M:%S', time.gmtime())} model {index} turn ended "
                      f"({proc.returncode}), epoch {epochs_done(index)}", flush=True)
    for proc, _ in running.values():
        proc.wait()


if __name__ == "__main__":
    main()
