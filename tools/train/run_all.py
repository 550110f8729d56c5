"""Re-runs the whole model pipeline: data, circuit targets, five trainings,
export to resources/, test fixtures, and a report of each model's figures.

  /usr/bin/python3 tools/train/run_all.py                  # everything
  /usr/bin/python3 tools/train/run_all.py --threads 1 --jobs 5
  /usr/bin/python3 tools/train/run_all.py --skip-training  # export + report

Trainings resume from their checkpoints under build-train/ (git-ignored), so
an interrupted run continues where it stopped; a finished one is not redone.
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import dataset  # noqa: E402

MODEL_COUNT = 5


def parse_args():
    p = argparse.ArgumentParser(description="Rebuild the five shipped models.")
    p.add_argument("--work-dir", default=os.path.join(REPO, "build-train"))
    p.add_argument("--epochs", type=int, default=110)
    p.add_argument("--threads", type=int, default=2, help="torch threads per training")
    p.add_argument("--jobs", type=int, default=None,
                   help="trainings side by side (default: cores / threads)")
    p.add_argument("--stop-at", default=None, help="UTC HH:MM: start no epoch after this")
    p.add_argument("--indices", default="0,1,2,3,4")
    p.add_argument("--skip-training", action="store_true")
    return p.parse_args()


def training_env(threads):
    env = dict(os.environ)
    env["OMP_NUM_THREADS"] = str(threads)
    env["OPENBLAS_NUM_THREADS"] = str(threads)
    # Keep freed memory in the heap instead of returning it to the system:
    # every window reallocates the same large activations, and touching
    # fresh pages costs more than the arithmetic.
    env["MALLOC_MMAP_THRESHOLD_"] = "4000000000"
    env["MALLOC_TRIM_THRESHOLD_"] = "4000000000"
    env["MALLOC_TOP_PAD_"] = "268435456"
    return env


def training_command(args, index):
    cmd = [sys.executable, os.path.join(HERE, "train_model.py"), "--index", str(index),
           "--epochs", str(args.epochs), "--threads", str(args.threads),
           "--data-dir", os.path.join(args.work_dir, "data"),
           "--ckpt-dir", os.path.join(args.work_dir, "ckpt", f"model{index}")]
    if args.stop_at:
        cmd += ["--stop-at", args.stop_at]
    return cmd


def run_trainings(args, indices):
    jobs = args.jobs or max(1, (os.cpu_count() or 2) // args.threads)
    log_dir = os.path.join(args.work_dir, "logs")
    os.makedirs(log_dir, exist_ok=True)
    pending = list(indices)
    running = {}
    while pending or running:
        while pending and len(running) < jobs:
            index = pending.pop(0)
            log = open(os.path.join(log_dir, f"train{index}.log"), "a")
            proc = subprocess.Popen(training_command(args, index), stdout=log,
                                    stderr=subprocess.STDOUT, env=training_env(args.threads))
            running[index] = (proc, log)
            print(f"training model {index} (pid {proc.pid})", flush=True)
        time.sleep(5)
        for index, (proc, log) in list(running.items()):
            if proc.poll() is not None:
                log.close()
                del running[index]
                print(f"model {index} finished with status {proc.returncode}", flush=True)


def main():
    args = parse_args()
    if sys.executable != "/usr/bin/python3":
        print(f"note: running under {sys.executable}; the pipeline expects /usr/bin/python3")
    indices = [int(v) for v in args.indices.split(",")]
    dataset.build(os.path.join(args.work_dir, "data"))
    if not args.skip_training:
        run_trainings(args, indices)
    import publish  # export, fixtures and report need torch only from here on
    publish.main(args.work_dir, REPO)


if __name__ == "__main__":
    main()
