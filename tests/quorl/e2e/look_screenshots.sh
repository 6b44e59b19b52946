#!/usr/bin/env bash
# Takes the screenshots the game's look is judged by, in a real window
# (xvfb), at 540×960 unless noted, and writes them to
# tests/data/game/e2e/look/:
#   tutorial.png      first run: the tap overlay with the title
#   mid-aim.png       first run: the tutorial's pull half way, gauge up
#   clear-panel.png   first run: stage 1 cleared by that pull, confetti flying
#   merge.png         stage MERGE_STAGE (3): a merge chain in view
#   stage-2048.png    stage STAGE_2048 (24): the ball grown to 2048
#   notch-9x19.5.png  540×1170 with a 70-pixel notch (safe area) on stage 5
#   title.png         stage 2 at its start: the stage label on its plate
#   too-weak.png      stage 1: a pull under the threshold, the gauge greyed
#   try-again.png     stage 1: a gentle pull that stops short, the TRY AGAIN beat
#   window-800x600.png an 800×600 window on stage 2
# Usage: tests/quorl/e2e/look_screenshots.sh [BUILD_DIR] (default build);
# CONTENT=DIR plays another content folder (content in the making).
# Manual: the output is committed; CTest does not run this.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$root/tests/data/game/e2e/look"
content="$(cd "${CONTENT:-$root/content}" && pwd)"
merge_stage="${MERGE_STAGE:-3}"
stage_2048="${STAGE_2048:-24}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Touches (pixels, origin bottom left): the tutorial's tap and its pull, read
# from the UI scene the way the end-to-end test reads them.
python3 - "$content/Scenes/MainGameUi.scene.json" "$work" <<'EOF'
import json, sys
scene, work = sys.argv[1], sys.argv[2]
root = json.load(open(scene))["objects"][0]
def find(o, name):
    if o["name"] == name:
        return o
    for c in o.get("children", []):
        r = find(c, name)
        if r:
            return r
def hint(parent):
    hand = find(find(root, parent), "Hand")
    return next(c["fields"] for c in hand["components"] if c["type"] == "DragHint")
scale = 540 / 750
def px(p):
    return [270 + p[0] * scale, 480 + p[1] * scale]
tap = px(hint("Tutorial")["from"])
pull = hint("AimHint")
a, b = px(pull["from"]), px(pull["to"])
def drag(start, length):
    frames = [{"frame": start + i, "touches": [{"fingerId": 0, "position":
               [a[0], a[1] - length * i / 12]}]} for i in range(13)]
    return frames + [{"frame": start + 16, "touches": []}]
first = [{"frame": 60, "touches": [{"fingerId": 0, "position": tap}]},
         {"frame": 62, "touches": []}] + drag(90, a[1] - b[1])
json.dump({"frames": first}, open(f"{work}/first.json", "w"))
json.dump({"frames": drag(40, a[1] - b[1])}, open(f"{work}/pull.json", "w"))
# The 2048 lanes want a longer pull than the first stages.
json.dump({"frames": drag(40, 380)}, open(f"{work}/long.json", "w"))
# Reference units to pixels of the 540-wide window: under the threshold (60)
# and a gentle pull that stops short of stage 1's hole (130).
json.dump({"frames": drag(40, 60 * scale)[:-1]}, open(f"{work}/weak.json", "w"))
json.dump({"frames": drag(40, 130 * scale)}, open(f"{work}/gentle.json", "w"))
EOF

# run NAME STAGE FIRST_RUN FRAMES ARGS...: plays from a save at STAGE.
run() {
    local name=$1 stage=$2 first=$3 frames=$4
    shift 4
    local data="$work/$name"
    mkdir -p "$data"
    "$build/tools/qn/qn" save write progress -s "$data/prefs.sqlite" --content "$content" \
        -j "{\"CurrentStageID\":$stage,\"TotalPlayCount\":0,\"IsFirst\":$first}" > "$work/$name.save" 2>&1 ||
        { echo "the $name save failed:"; cat "$work/$name.save"; exit 1; }
    (cd "$(dirname "$content")" && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1400x24" \
        "$build/quorl/main/quorl" --content "$(basename "$content")" --data-dir "$data" --frames "$frames" \
        --frame-time 0.0333333 "$@" > "$work/$name.log" 2>&1) ||
        { echo "the $name run failed:"; cat "$work/$name.log"; exit 1; }
}

run first 1 true 265 --input "$work/first.json" \
    --screenshot-at "45:$out/tutorial.png" --screenshot-at "97:$out/mid-aim.png" \
    --screenshot-at "260:$out/clear-panel.png"
run merge "$merge_stage" false 170 --input "$work/pull.json" --screenshot-at "160:$out/merge.png"
run big "$stage_2048" false 210 --input "$work/long.json" --screenshot-at "200:$out/stage-2048.png"
run notch 5 false 45 --window-size 540x1170 --safe-area 0,34,540,1066 \
    --screenshot-at "40:$out/notch-9x19.5.png"
run title 2 false 35 --screenshot-at "30:$out/title.png"
run weak 1 false 60 --input "$work/weak.json" --screenshot-at "54:$out/too-weak.png"
run gentle 1 false 110 --input "$work/gentle.json" --screenshot-at "100:$out/try-again.png"
run wide 2 false 35 --window-size 800x600 --screenshot-at "30:$out/window-800x600.png"
echo "screenshots written to $out"
