#!/usr/bin/env python3
"""Compares the solver built for the browser (wasm, under Node.js) with the
native one over the full grid of every stage.

Both play the same stages and shots; the report gives each stage's clear
rate and firm pulls' clear rate from both, the difference in points, and
names the stages that differ by more than --threshold points. The native
solver runs with --jobs; the wasm one in as many Node.js processes, each on
a range of stages.
"""
import argparse
import csv
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read(path):
    with open(path, newline="") as f:
        return {int(row["stage"]): row for row in csv.DictReader(f)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "tools", "solver", "quorl_solver"))
    parser.add_argument("--wasm", default=os.path.join(ROOT, "build-web", "cmake", "tools", "solver", "quorl_solver.js"))
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    parser.add_argument("--jobs", type=int, default=4, help="processes for each solver")
    parser.add_argument("--threshold", type=float, default=5.0, help="points of clear rate that count as a difference")
    parser.add_argument("--out", default=os.path.join(ROOT, "build-web", "parity.md"), help="the Markdown report")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="quorl-parity-") as work:
        native_csv = os.path.join(work, "native.csv")
        subprocess.run([args.native, "--content", args.content, "--jobs", str(args.jobs), "--quiet",
                        "--csv", native_csv, "--svg", os.path.join(work, "native.svg")],
                       check=False, stdout=subprocess.DEVNULL)
        native = read(native_csv)
        stages = sorted(native)
        # Contiguous ranges of stages, one per process.
        size = (len(stages) + args.jobs - 1) // args.jobs
        ranges = [(stages[i], stages[min(i + size, len(stages)) - 1]) for i in range(0, len(stages), size)]
        procs = []
        for n, (first, last) in enumerate(ranges):
            out = os.path.join(work, f"wasm{n}.csv")
            procs.append((out, subprocess.Popen(
                ["node", "--no-experimental-fetch", args.wasm, "--content", args.content, "--jobs", "1", "--quiet",
                 "--first", str(first), "--last", str(last), "--csv", out, "--svg", os.path.join(work, f"wasm{n}.svg")],
                stdout=subprocess.DEVNULL)))
        wasm = {}
        for out, proc in procs:
            proc.wait()
            wasm.update(read(out))

    lines = ["| stage | clear rate native | clear rate wasm | difference (points) | firm native | firm wasm |",
             "|---:|---:|---:|---:|---:|---:|"]
    differing = []
    worst = 0.0
    for stage in stages:
        n, w = native[stage], wasm.get(stage)
        if w is None:
            lines.append(f"| {stage} | {float(n['clear_rate']) * 100:.1f} | missing | | | |")
            differing.append(stage)
            continue
        diff = (float(w["clear_rate"]) - float(n["clear_rate"])) * 100
        worst = max(worst, abs(diff))
        if abs(diff) > args.threshold:
            differing.append(stage)
        lines.append(f"| {stage} | {float(n['clear_rate']) * 100:.1f} | {float(w['clear_rate']) * 100:.1f} | "
                     f"{diff:+.1f} | {float(n['firm_clear_rate']) * 100:.1f} | {float(w['firm_clear_rate']) * 100:.1f} |")
    summary = (f"{len(stages)} stages over the full grid; largest difference {worst:.1f} points; "
               f"stages differing by more than {args.threshold:g} points: {', '.join(map(str, differing)) or 'none'}")
    with open(args.out, "w") as f:
        f.write("# Clear rates: native solver against the solver built for wasm\n\n" + summary + "\n\n" + "\n".join(lines) + "\n")
    print(summary)
    print(f"report: {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
