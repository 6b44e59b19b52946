#!/usr/bin/python3
"""The committed stage report is the shipped content's: every entry's
fingerprint, colour set, element kinds, label fit and hint recomputed from
the content files match its row; a sample of entries (designed stages, each
element's first stage, remixes of every kind) played again through the
solver gives their rows' figures; and every rule of the stage list holds on
the report.

    check_stage_report.py --solver build/tools/solver/quorl_solver [--sample N ...]
"""
import argparse
import csv
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "solver"))

import stage_checks as checks  # noqa: E402

# The solver's own columns, as a replay must give them again.
SOLVER_COLUMNS = ("shots", "clears", "clear_rate", "firm_clear_rate", "highest_number", "reaches_2048",
                  "merges_per_clear", "offscreen_fraction", "top_number", "stage_balls", "stars_reachable",
                  "p95_try_seconds", "falls", "rests")
CONTENT_COLUMNS = ("fingerprint", "colour_set", "element_kinds", "label_fit", "hint")


def default_sample(rows):
    """Stage 1, the designed stages where a kind first appears, the last designed stage, and the
    first and last remix of every round (mirrored, recoloured, mirrored again)."""
    picks = {1, checks.DESIGNED}
    picks |= {int(r["stage"]) for r in rows[:checks.DESIGNED] if r["hint"]}
    picks |= {checks.DESIGNED + 1, 561, 821, len(rows)}
    return sorted(k for k in picks if k <= len(rows))


def replay(solver, stage, tmp):
    out = os.path.join(tmp, f"replay{stage}.csv")
    subprocess.run([solver, "--content", os.path.join(ROOT, "content"), "--first", str(stage), "--last", str(stage),
                    "--csv", out, "--svg", out[:-4] + ".svg", "--jobs", "2", "--quiet"],
                   stdout=subprocess.DEVNULL, check=False)
    with open(out) as f:
        return next(csv.DictReader(f))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--solver", required=True)
    parser.add_argument("--report", default=os.path.join(ROOT, "tests", "data", "game", "solver", "solver.csv"))
    parser.add_argument("--sample", type=int, nargs="*", help="stage numbers to replay (default: a spread)")
    args = parser.parse_args()
    with open(args.report) as f:
        rows = list(csv.DictReader(f))
    failures = []
    content = checks.content_columns(os.path.join(ROOT, "content", "Stages"))
    if len(content) != len(rows):
        failures.append(f"the stage list has {len(content)} entries, the report {len(rows)}")
    for k, (row, c) in enumerate(zip(rows, content), 1):
        for col in CONTENT_COLUMNS:
            if str(c[col]) != row[col]:
                failures.append(f"stage {k}: {col} is {c[col]!r} in the content, {row[col]!r} in the report")
    sample = args.sample or default_sample(rows)
    with tempfile.TemporaryDirectory(prefix="quorl-report-check-") as tmp:
        for stage in sample:
            again = replay(args.solver, stage, tmp)
            for col in SOLVER_COLUMNS:
                if again[col] != rows[stage - 1][col]:
                    failures.append(f"stage {stage}: replayed {col} {again[col]} != reported {rows[stage - 1][col]}")
    failures += checks.check(rows)
    print(f"{len(rows)} entries checked, {len(sample)} replayed ({' '.join(map(str, sample))}); "
          f"curve {checks.curve_figures(rows)}")
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures[:80]), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
