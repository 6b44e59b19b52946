#!/usr/bin/env python3
"""`qn bundle inspect` (the summary) of manifests of 10k, 100k and 1M entries
beside `gzip -dc` of the same file to /dev/null: the summary reads every
field, so inflating the file is the floor of its work. The manifests are
shaped as a real build makes them (0 to 4 dependencies on random earlier
entries, 32-digit hashes, nested names). Five runs of each side, interleaved
at random, pinned to CPUS; prints the median wall time and peak memory of
each side and the ratio.

    bench/tools/qn/inspect_vs_gzip.py BUILD_DIR [CPUS] [ENTRIES...]
"""
import gzip
import hashlib
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

REPETITIONS = 5


def text(s):
    """A string field: its UTF-8 byte count as a 7-bit-encoded integer, then the bytes."""
    b = s.encode()
    head, length = bytearray(), len(b)
    while length >= 0x80:
        head.append(length & 0x7F | 0x80)
        length >>= 7
    head.append(length)
    return bytes(head) + b


def write_manifest(n, path):
    """One gzip stream of the columns: count; names; dependency counts;
    dependency positions; hash texts; file sizes; by-platform flags."""
    rnd = random.Random(17)
    deps = [sorted({rnd.randrange(i) for _ in range(rnd.randint(0, 4))}) if i else [] for i in range(n)]
    parts = [struct.pack("<i", n)]
    parts += [text(f"bundles/group{i // 10}/item{i}") for i in range(n)]
    parts += [struct.pack("<i", len(d)) for d in deps]
    parts += [struct.pack(f"<{len(d)}i", *d) for d in deps if d]
    parts += [text(hashlib.md5(str(i).encode()).hexdigest()) for i in range(n)]
    parts += [struct.pack("<q", 1000 + i) for i in range(n)]
    parts.append(bytes(i % 2 == 0 for i in range(n)))
    with open(path, "wb") as f:
        f.write(gzip.compress(b"".join(parts), 6))


def timed(command, cpus, work):
    """Wall seconds and peak resident MB of one run, its output discarded.
    GNU time reports the peak of the command alone (not of this script)."""
    report = os.path.join(work, "time")
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, "taskset", "-c", cpus, *command],
                   stdout=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    with open(report) as f:
        return wall, int(f.read().split()[-1]) / 1024


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    cpus = sys.argv[2] if len(sys.argv) > 2 else "0-3"
    sizes = [int(n) for n in sys.argv[3:]] or [10_000, 100_000, 1_000_000]
    qn = os.path.join(build, "tools", "qn", "qn")
    for tool in (qn, "gzip", "taskset", "/usr/bin/time"):
        if shutil.which(tool) is None:
            sys.exit(f"inspect bench: {tool} is missing (scripts/setup installs it; build the qn target)")
    print("qn bundle inspect (summary) beside gzip -dc of the same file "
          f"(median of {REPETITIONS}: wall s, peak MB; ratio):")
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            path = os.path.join(work, f"manifest-{n}")
            write_manifest(n, path)
            summary = subprocess.run([qn, "bundle", "inspect", path], capture_output=True, text=True, check=True)
            if not summary.stdout.startswith(f"{n} bundles, "):
                sys.exit(f"inspect bench: the summary does not count {n} bundles:\n{summary.stdout}")
            sides = {"qn": [qn, "bundle", "inspect", path], "gzip": ["gzip", "-dc", path]}
            order = [side for side in sides for _ in range(REPETITIONS)]
            random.shuffle(order)
            runs = {side: [] for side in sides}
            for side in order:
                runs[side].append(timed(sides[side], cpus, work))
            ours = statistics.median(w for w, _ in runs["qn"])
            bare = statistics.median(w for w, _ in runs["gzip"])
            print(f"  {n:>9} entries  qn {ours:.3f} s {statistics.median(m for _, m in runs['qn']):.1f} MB"
                  f"   gzip -dc {bare:.3f} s {statistics.median(m for _, m in runs['gzip']):.1f} MB"
                  f"   {ours / bare:.2f}x")


if __name__ == "__main__":
    main()
