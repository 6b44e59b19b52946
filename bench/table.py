#!/usr/bin/env python3
"""Prints the figures table from the JSON files of the bench binaries
(google-benchmark, run with repetitions): each row the median of our code
beside the median of its equal-work bare side from the same run, and the
ratio. Rows whose two sides are missing from the files stop the run with an
error naming them, so a renamed bench cannot drop out of the table unseen.

    bench/table.py RESULTS.json...
"""
import json
import re
import sys

# (row, ours, bare): benchmark names without the argument suffix; a row is
# printed once per argument both sides share. bare None: no bare side (the
# row has an absolute target). Times are wall (or the bench's manual) time on
# a pinned CPU: the medians of the repetitions.
ROWS = [
    ("whole stage, balls", "BM_WholeStageComponents", "BM_WholeStageBareBullet"),
    ("manifest read (random deps), entries", "BM_ReadManifest<Shape::Random>", "BM_ZlibInflateOnly<Shape::Random>"),
    ("manifest read (neighbour deps), entries", "BM_ReadManifest<Shape::Neighbours>",
     "BM_ZlibInflateOnly<Shape::Neighbours>"),
    ("first walk after the read, entries", "BM_FirstWalkAfterRead<Shape::Random>", "BM_ReadManifest<Shape::Random>"),
    ("children of one parent destroyed", "BM_DestroyImmediate_Children", None),
    ("roots destroyed", "BM_DestroyImmediate_Objects", None),
    ("bundle registration, deps", "BM_RegisterRequest", None),
    ("10 MB GET", "BM_WebRequestGet10MB", "BM_BareCurlEasyGet10MB"),
    ("AES-256-CBC encrypt, bytes", "BM_EncryptByAES", "BM_BareEvpEncrypt"),
    ("AES-256-CBC decrypt, bytes", "BM_DecryptByAES", "BM_BareEvpDecrypt"),
    ("idle components frame", "BM_Frame_1000ComponentsWithEmptyUpdate", "BM_Plain_1000VirtualCalls"),
    ("log viewer frame, lines", "BM_LogViewerFrame", "BM_BareImGuiClipperFrame"),
    ("solver grid, jobs", "BM_SolverGrid", None),
]


def split(name):
    """'BM_X<Shape::Random>/100000/real_time' -> ('BM_X<Shape::Random>', '100000');
    'BM_Y/objects:2000/started:0/min_time:0.050' -> ('BM_Y', 'objects:2000/started:0')"""
    parts = name.split("/")
    args = [p for p in parts[1:] if re.fullmatch(r"-?\d+|\w+:-?\d+", p)]
    return parts[0], "/".join(args)


def number(arg):
    return [int(x.rsplit(":", 1)[-1]) for x in arg.split("/") if x]


def main(files):
    medians = {}  # (base, args) -> benchmark entry
    for path in files:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("aggregate_name") != "median" or b.get("error_occurred"):
                    continue
                medians[split(b["run_name"])] = b
    missing = []
    for row, ours, bare in ROWS:
        args = sorted({a for (base, a) in medians if base == ours}, key=number)
        if not args:
            missing.append(ours)
            continue
        for a in args:
            o = medians[(ours, a)]
            line = f"| {row} {a} | {o['real_time']:.4g} {o['time_unit']}"
            if bare:
                b = medians.get((bare, a)) or medians.get((bare, ""))
                if b is None:
                    missing.append(f"{bare}/{a}")
                    continue
                scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
                ratio = (o["real_time"] * scale[o["time_unit"]]) / (b["real_time"] * scale[b["time_unit"]])
                line += f" | {b['real_time']:.4g} {b['time_unit']} | {ratio:.2f}x |"
            else:
                line += " | — | |"
            print(line)
    if missing:
        sys.exit("bench/table.py: no median in the results for: " + ", ".join(missing))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
