"""Plays stage entries over the solver's grid as Dask tasks. A task builds
its entries' stage files in a scratch content folder of its own (the rest of
the content linked), runs the C++ solver on them with one job and returns
the report rows; the rows depend only on the entries, so any number of
workers, local or on a cluster, and any re-run of a task after a lost worker
give the same rows."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_stages  # noqa: E402  (after the path: workers import this file by name)


def play_entries(entries, solver, root, extra=()):
    """Report rows (dicts, the solver's CSV columns) for `entries` in order; the
    stage column is the entry's index within the batch plus one."""
    tmp = tempfile.mkdtemp(prefix="quorl-stage-task-")
    try:
        content = os.path.join(tmp, "content")
        os.makedirs(content)
        for name in os.listdir(os.path.join(root, "content")):
            if name != "Stages":
                os.symlink(os.path.join(root, "content", name), os.path.join(content, name))
        make_stages.write_entries(os.path.join(content, "Stages"), entries)
        csv_path = os.path.join(tmp, "report.csv")
        cmd = [solver, "--content", content, "--scenes", os.path.join(root, "content", "Scenes"),
               "--csv", csv_path, "--svg", os.path.join(tmp, "report.svg"), "--jobs", "1", "--quiet"] + list(extra)
        proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if proc.returncode not in (0, 1):
            raise RuntimeError(f"solver failed ({proc.returncode}) on {entries}: {proc.stderr.strip()}")
        with open(csv_path) as f:
            return list(csv.DictReader(f))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
