"""What the stage report says of the shipped content, and the rules the stage
list keeps. Used by the generator (make_stages.py) and by the content test,
which recomputes every column from the content files so the report is the
content's."""
import hashlib
import json
import math
import os
import statistics

MIN_RATE_EARLY, EARLY_END = 0.05, 100   # none under 5 % before stage 100
MIN_RATE = 0.03                         # none under 3 % anywhere
MAX_STEP = 2.0                          # none more than twice as hard as the one before
BREATHER_FROM, BREATHER_EVERY, BREATHER_GAIN = 20, 10, 1.5
MIN_2048_STAGES = 40
MAX_OFFSCREEN = 0.01
FIRM_RATE = 0.90
MAX_SKY = 0.30
FINISH_FILL = 1.0 / 3.0
MAX_LABEL_FIT = 1.0
MAX_P95_TRY = 6.0          # seconds from release to clear, fall or restart, for 95 % of the shots
DESIGNED = 300
ENTRIES = 999
NEW_KIND_EVERY, NEW_KIND_UNTIL = 30, 200
BASE_KINDS = {"green", "hole", "dent", "ball", "cone", "block"}
LABEL_ADVANCE_EM = 0.70  # bold digits, as the generator sizes the labels


def load(path):
    with open(path) as f:
        return json.load(f)


def _walk(o, offset, out, mirror):
    p = o.get("transform", {}).get("localPosition", [0, 0, 0])
    here = (offset[0] + (-p[0] if mirror else p[0]), offset[1] + p[1], offset[2] + p[2])
    types = sorted(c["type"] for c in o.get("components", []) if c["type"] not in ("MeshRenderer", "BlobShadow"))
    if types:
        sc = o.get("transform", {}).get("localScale", [1, 1, 1])
        e = o.get("transform", {}).get("localEulerAngles", [0, 0, 0])
        out.append((tuple(types), tuple(round(v * 20) for v in here), tuple(round(abs(v) * 20) for v in sc),
                    round((-e[1] if mirror else e[1]) / 5)))
    for c in o.get("children", []):
        _walk(c, here, out, mirror)


def fingerprint(prefab, mirror=False):
    """A layout's fingerprint: the placed parts (component kinds, places and sizes to 5 cm), not names or colours."""
    parts = []
    _walk(prefab, (0.0, 0.0, 0.0), parts, mirror)
    return hashlib.sha1(json.dumps(sorted(parts)).encode()).hexdigest()[:12]


def element_kinds(prefab):
    kinds = set()

    def walk(o):
        name = o.get("name", "")
        for c in o.get("components", []):
            t = c["type"]
            if t == "Green":
                kinds.add("green")
            elif t in ("Hole", "Dent", "Bumper", "Slope", "Spinner"):
                kinds.add(t.lower())
            elif t == "StageBall":
                kinds.add("ball")
            elif t == "SlidingWall":
                kinds.add("slider")
            elif t == "OneWayGate":
                kinds.add("gate")
            elif t == "SurfacePatch":
                kinds.add("ice" if c["fields"].get("damping", 0) < 0 else "sand")
        if name.startswith("Cone") and o.get("components"):
            kinds.add("cone")
        if name.startswith("Block") and o.get("components"):
            kinds.add("block")
        for ch in o.get("children", []):
            walk(ch)

    walk(prefab)
    return kinds


def label_fit(ball_list, top_number):
    """The widest label of the numbers a try on the stage can show, as a share of its ball's width."""
    fits = [len(str(b["Number"])) * LABEL_ADVANCE_EM * b["NumberSize"] for b in ball_list["DataList"]
            if b["Number"] <= max(2, top_number)]
    return round(max(fits), 3)


def content_columns(stages_dir):
    """Per entry of the shipped stage list: fingerprint, colour set, element kinds, label fit."""
    data = load(os.path.join(stages_dir, "StageDataList.json"))["DataList"]
    balls = load(os.path.join(stages_dir, "BallDataList.json"))
    cache = {}
    rows = []
    for entry in data:
        name = entry["Prefab"]
        if name not in cache:
            cache[name] = load(os.path.join(stages_dir, name + ".prefab.json"))
        prefab = cache[name]
        colour = entry.get("ColorIndex", -1)
        if colour is None or colour < 0:
            colour = next(c["fields"]["colorIndex"] for c in prefab["components"] if c["type"] == "StageParent")
        rows.append({
            "fingerprint": fingerprint(prefab, entry.get("Mirror", False)),
            "colour_set": colour,
            "element_kinds": " ".join(sorted(element_kinds(prefab))),
            "label_fit": f"{label_fit(balls, entry.get('TopNumber', 0)):.3f}",
            "hint": entry.get("Hint", ""),
        })
    return rows


def check(rows):
    """Every rule of the stage list over the report's rows (stage order); the failures."""
    failures = []
    if len(rows) != ENTRIES:
        failures.append(f"{len(rows)} entries, want {ENTRIES}")
    rates = [float(r["clear_rate"]) for r in rows]
    for i, row in enumerate(rows):
        k, rate = i + 1, rates[i]
        if int(row["stage"]) != k:
            failures.append(f"row {k} is stage {row['stage']}")
        if row.get("error"):
            failures.append(f"stage {k}: {row['error']}")
        if k <= 3 and float(row["firm_clear_rate"]) < FIRM_RATE:
            failures.append(f"stage {k}: firm pulls clear {row['firm_clear_rate']}")
        if i > 0 and rate < rates[i - 1] / MAX_STEP:
            failures.append(f"stage {k}: {rate:.3f} is more than {MAX_STEP}x harder than {rates[i - 1]:.3f}")
        if k < EARLY_END and rate < MIN_RATE_EARLY:
            failures.append(f"stage {k}: {rate:.3f} under {MIN_RATE_EARLY}")
        if rate < MIN_RATE:
            failures.append(f"stage {k}: {rate:.3f} under {MIN_RATE}")
        if k >= BREATHER_FROM and k % BREATHER_EVERY == 0:
            median = statistics.median(rates[i - 9:i])
            if rate < BREATHER_GAIN * median:
                failures.append(f"stage {k}: breather {rate:.3f} under {BREATHER_GAIN}x the median {median:.3f}")
        if float(row["offscreen_fraction"]) > MAX_OFFSCREEN:
            failures.append(f"stage {k}: ball off-screen in {row['offscreen_fraction']} of its frames")
        if float(row["p95_try_seconds"]) > MAX_P95_TRY:
            failures.append(f"stage {k}: 95 % of the tries take up to {row['p95_try_seconds']} s")
        if float(row["empty_sky"]) > MAX_SKY:
            failures.append(f"stage {k}: {row['empty_sky']} of the start view is empty sky")
        if float(row["finish_fill"]) < FINISH_FILL:
            failures.append(f"stage {k}: the finish fills only {row['finish_fill']} of the screen's height")
        if float(row["label_fit"]) > MAX_LABEL_FIT:
            failures.append(f"stage {k}: a label is {row['label_fit']} of its ball's width")
    if sum(r["reaches_2048"] == "yes" for r in rows) < MIN_2048_STAGES:
        failures.append(f"fewer than {MIN_2048_STAGES} stages reach 2048")
    designed = rows[:DESIGNED]
    prints = [r["fingerprint"] for r in designed]
    if len(set(prints)) != len(prints):
        failures.append("two designed stages share a layout")
    pairs = [(r["fingerprint"], r["colour_set"]) for r in rows]
    if len(set(pairs)) != len(pairs):
        failures.append("two entries share a layout in the same colours")
    seen, last_new = set(), 0
    for i, r in enumerate(designed):
        kinds = set(r["element_kinds"].split()) - BASE_KINDS
        if kinds - seen:
            if not r["hint"]:
                failures.append(f"stage {i + 1}: first {sorted(kinds - seen)} without a hint")
            seen |= kinds
            last_new = i + 1
        elif i + 1 <= NEW_KIND_UNTIL and i + 1 - last_new > NEW_KIND_EVERY and i + 1 > 40:
            failures.append(f"stage {i + 1}: no new element for {i + 1 - last_new} stages")
            last_new = i + 1
    return failures


def curve_figures(rows):
    rates = [float(r["clear_rate"]) for r in rows]
    breathers = []
    for i in range(BREATHER_FROM - 1, len(rates), BREATHER_EVERY):
        breathers.append(rates[i] / statistics.median(rates[i - 9:i]))
    return {
        "min_rate": min(rates), "min_rate_before_100": min(rates[:EARLY_END - 1]),
        "reach_2048": sum(r["reaches_2048"] == "yes" for r in rows),
        "min_breather_gain": min(breathers) if breathers else math.nan,
        "max_step": max(rates[i - 1] / rates[i] for i in range(1, len(rates)) if rates[i] > 0),
    }
