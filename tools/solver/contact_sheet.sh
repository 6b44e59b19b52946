#!/usr/bin/env bash
# The start view of every designed stage (1-300 by default), each played in
# a real window (xvfb, 540x960) from a save on that stage, tiled into one
# contact sheet, 20 to a row in stage order:
#   tools/solver/contact_sheet.sh [BUILD_DIR] [OUT.png] [LAST_STAGE]
# (default build, tests/data/game/solver/start_views.png, 300). Manual: the
# sheet is committed; CTest does not run this.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$root/tests/data/game/solver/start_views.png}"
last="${3:-300}"
jobs="${JOBS:-4}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

view() {
    local stage=$1 data="$work/data$1"
    mkdir -p "$data"
    "$build/tools/qn/qn" save write progress -s "$data/prefs.sqlite" --content "$root/content" \
        -j "{\"CurrentStageID\":$stage,\"TotalPlayCount\":0,\"IsFirst\":false}" > "$work/save$stage.log" 2>&1 ||
        { echo "stage $stage: the save failed:"; cat "$work/save$stage.log"; return 1; }
    (cd "$root" && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 640x1000x24" \
        "$build/quorl/main/quorl" --content content --data-dir "$data" --frames 32 --frame-time 0.0333333 \
        --window-size 540x960 --screenshot-at "30:$work/$(printf 'view%03d' "$stage").png" > "$work/run$stage.log" 2>&1) ||
        { echo "stage $stage: the run failed:"; tail -5 "$work/run$stage.log"; return 1; }
    rm -rf "$data"
}
export -f view
export build root work
seq 1 "$last" | xargs -P "$jobs" -I{} bash -c 'view {}'
"$build/tools/solver/quorl_contact_sheet" --out "$out" --columns 20 --cell 108x192 "$work"/view*.png
