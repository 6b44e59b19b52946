#!/usr/bin/python3
"""Stage generation on a Dask cluster gives the local run's output byte for
byte, even when a worker is killed mid-run: a scheduler and two workers on
127.0.0.1 (ports the OS picks), the first stages of the selection written
with --scheduler while one worker is killed once the run is under way, then
the same stages on a local cluster; both stage folders and their report rows
must be identical.

    dask_cluster_test.py --solver build/tools/solver/quorl_solver [--entries N]
"""
import argparse
import filecmp
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
MAKE = os.path.join(ROOT, "tools", "solver", "make_stages.py")
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def wait_for(path, what, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return
        time.sleep(0.2)
    sys.exit(f"{what} did not start within {timeout} s")


def generate(args, out, extra, log):
    return subprocess.Popen([PYTHON, MAKE, "--write-only", "--solver", args.solver, "--entries", str(args.entries),
                             "--out", out] + extra, stdout=log, stderr=subprocess.STDOUT)


def same_tree(a, b):
    names = sorted(os.listdir(a))
    if names != sorted(os.listdir(b)):
        return f"files differ: {names} vs {sorted(os.listdir(b))}"
    for n in names:
        if not filecmp.cmp(os.path.join(a, n), os.path.join(b, n), shallow=False):
            return f"{n} differs"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--solver", required=True)
    parser.add_argument("--entries", type=int, default=16)
    args = parser.parse_args()
    tmp = tempfile.mkdtemp(prefix="quorl-dask-test-")
    procs = []
    try:
        sched_file = os.path.join(tmp, "scheduler.json")
        env = dict(os.environ, DASK_DISTRIBUTED__WORKER__DAEMON="False")
        procs.append(subprocess.Popen(["dask-scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                       "--scheduler-file", sched_file], stdout=subprocess.DEVNULL,
                                      stderr=open(os.path.join(tmp, "scheduler.log"), "w"), env=env))
        wait_for(sched_file, "dask-scheduler")
        address = json.load(open(sched_file))["address"]
        workers = []
        for i in range(2):
            w = subprocess.Popen(["dask-worker", "--scheduler-file", sched_file, "--nthreads", "1", "--nworkers", "1",
                                  "--host", "127.0.0.1", "--no-dashboard", "--no-nanny", "--name", f"w{i}"],
                                 stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, f"worker{i}.log"), "w"),
                                 env=env)
            procs.append(w)
            workers.append(w)
        time.sleep(2)  # both workers register before the run starts
        cluster_out, local_out = os.path.join(tmp, "cluster"), os.path.join(tmp, "local")
        log_path = os.path.join(tmp, "cluster.log")
        with open(log_path, "w") as log:
            run = generate(args, cluster_out, ["--scheduler", address], log)
            # Kill one worker once the final pass is under way.
            deadline = time.time() + 120
            while time.time() < deadline and "final:" not in open(log_path).read():
                time.sleep(0.1)
            time.sleep(1.0)
            # Mid-run: the worker is alive and the run not yet done.
            killed = workers[0].poll() is None and run.poll() is None
            workers[0].send_signal(signal.SIGKILL)
            rc = run.wait(timeout=600)
        if rc != 0 or not killed:
            print(open(log_path).read())
            sys.exit(f"the cluster run failed (exit {rc}, worker killed mid-run: {killed})")
        with open(os.path.join(tmp, "local.log"), "w") as log:
            rc = generate(args, local_out, ["--jobs", "3"], log).wait(timeout=600)
        if rc != 0:
            print(open(os.path.join(tmp, "local.log")).read())
            sys.exit(f"the local run failed (exit {rc})")
        diff = same_tree(cluster_out, local_out)
        if diff:
            sys.exit(f"cluster and local output differ: {diff}")
        print(f"{args.entries} entries: cluster run with a worker killed mid-run == local run "
              f"({len(os.listdir(local_out))} files)")
        return 0
    finally:
        for p in procs:
            if p.poll() is None:
                p.terminate()
        for p in procs:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
