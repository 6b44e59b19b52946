#!/usr/bin/env bash
# The player's frame in a real window: the game under Xvfb (llvmpipe) at
# 540x960 beside a bare SDL + GL window on the same display doing only a 4x
# multisampled clear, resolve and swap (bench/engine/render/BareGlFrame.cpp).
#
#   bench/quorl/window_frames.sh BUILD_DIR [FRAMES] [CPUS] [ROUNDS]
#
# FRAMES 0 measures the start-up only.
# Cases: a still stage (no input: nothing moves or animates), a shot rolling
# and merging (tests/data/game/replays/stage1-clear.json, the first 240
# frames), and the bare floor. Per frame (after the first 60, which load): mean
# and p99 of the work time and of the game's CPU, and the mean CPU of game and
# display server together; then how many of the game's frames were only
# presented again or redrew only where they changed. The three cases run
# ROUNDS times (default 5), each round in a random order; at the end the
# medians over the rounds and their ratios to the floor. Then the cold start-up
# of a windowed process to its first frame (wall time to its presentation, the
# whole process's time, peak memory) beside the bare window's, five runs each,
# interleaved. Everything runs on CPUS (taskset).
set -euo pipefail
build=$(cd "$1" && pwd)
frames=${2:-600}
cpus=${3:-0-3}
rounds=${4:-5}
root=$(cd "$(dirname "$0")/../.." && pwd)
game=$build/quorl/main/quorl
bare=$build/bench/engine/render/bare_gl_frame
save=$build/tools/solver/quorl_stage_save
work=$(mktemp -d)
trap 'kill "$xvfb" 2> /dev/null || true; rm -rf "$work"' EXIT

exec 3> "$work/display"
taskset -c "$cpus" Xvfb -displayfd 3 -screen 0 1080x1920x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/display")
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# summary NAME TIMES_FILE SERVER_MS: mean/p99 over frames after the 60th.
summary() {
  awk -v name="$1" -v server="$3" 'NR > 60 { n++; w[n] = $2; c[n] = $3; sw += $2; sc += $3 }
    function p99(a,   i, j, t, k) { for (i = 1; i <= n; i++) s[i] = a[i];
      for (i = 2; i <= n; i++) { t = s[i]; for (j = i - 1; j >= 1 && s[j] > t; j--) s[j + 1] = s[j]; s[j + 1] = t }
      k = int(n * 0.99); if (k < 1) k = 1; return s[k] }
    END { printf "%-8s frames %4d  work ms mean %6.2f p99 %6.2f  game CPU ms mean %6.2f p99 %6.2f  game+server CPU ms mean %6.2f\n",
      name, n, sw / n, p99(w), sc / n, p99(c), sc / n + server / NR
      printf "%s %f %f\n", name, sc / n + server / NR, p99(c) >> rows }' rows="$work/rows" "$2"
}

# measure NAME COMMAND...: runs it, then prints the summary with the server's CPU.
measure() {
  local name=$1; shift
  local before after
  before=$(ticks "$xvfb")
  taskset -c "$cpus" "$@" > "$work/$name.log" 2>&1
  after=$(ticks "$xvfb")
  summary "$name" "$work/$name.times" "$(( (after - before) * 1000 / hz ))"
  grep -hE "presented again|redrew only" "$work/$name.log" || true
}

# case NAME: one run of it, on a fresh save of stage 1.
case_run() {
  case $1 in
  still)
    rm -rf "$work/still"; mkdir -p "$work/still"
    "$save" --data-dir "$work/still" --stage 1 > /dev/null
    measure still "$game" --content "$root/content" --data-dir "$work/still" --window-size 540x960 \
      --frames "$frames" --frame-times "$work/still.times" ;;
  moving)
    rm -rf "$work/moving"; mkdir -p "$work/moving"
    "$save" --data-dir "$work/moving" --stage 1 > /dev/null
    measure moving "$game" --content "$root/content" --data-dir "$work/moving" --window-size 540x960 \
      --frames 240 --input "$root/tests/data/game/replays/stage1-clear.json" --frame-times "$work/moving.times" ;;
  floor)
    measure floor "$bare" 540x960 "$frames" "$work/floor.times" ;;
  esac
}
if (( frames > 0 )); then
  for round in $(seq "$rounds"); do
    echo "round $round:"
    for name in $(printf '%s\n' still moving floor | shuf); do case_run "$name"; done
  done
  echo "medians over $rounds rounds (game+server CPU ms per frame, mean; game CPU p99):"
  awk '{ m[$1] = m[$1] " " $2; p[$1] = p[$1] " " $3 }
    function median(list,   a, n, i, j, t) { n = split(list, a, " ");
      for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > t + 0; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    END { f = median(m["floor"]); fp = median(p["floor"])
      for (k in m) printf "  %-8s mean %6.2f  p99 %6.2f  -> %.2fx the floor (p99 %.2fx)\n", k, median(m[k]), median(p[k]),
        median(m[k]) / f, median(p[k]) / fp }' "$work/rows" | sort
fi

# launched NAME COMMAND...: runs a cold process that writes its frame times
# to $work/NAME.times and appends "NAME SECONDS_TO_FIRST_FRAME PROCESS_SECONDS
# PEAK_KIB" to $work/start.txt: the first frame's presentation (the times
# file's Unix time) against the moment just before the launch.
launched() {
  local name=$1; shift
  rm -f "$work/$name.times"
  local start
  start=$(date +%s.%N)
  /usr/bin/time -o "$work/$name.time" -f "%e %M" taskset -c "$cpus" "$@" > /dev/null 2>&1 || true
  if [[ -s $work/$name.times ]]; then
    echo "$name $(awk -v s="$start" 'NR == 1 { printf "%.3f", $4 - s }' "$work/$name.times") $(cat "$work/$name.time")" \
      >> "$work/start.txt"
  else
    echo "$name failed: no frame presented" >> "$work/start.txt"
  fi
}

echo "cold start-up: seconds to the first frame's presentation, whole process seconds, peak KiB; 5 runs each:"
for run in 1 2 3 4 5; do
  rm -rf "$work/start"; mkdir -p "$work/start"
  launched game "$game" --content "$root/content" --data-dir "$work/start" --window-size 540x960 --frames 1 \
    --frame-times "$work/game.times"
  launched bare "$bare" 540x960 1 "$work/bare.times"
  rm -rf "$work/start"; mkdir -p "$work/start"
  launched headless "$game" --headless --content "$root/content" --data-dir "$work/start" --frames 1 \
    --frame-times "$work/headless.times"
done
grep "failed" "$work/start.txt" || true
grep -E "^(game|bare|headless) [0-9]" "$work/start.txt" |
  awk '{ f[$1] = f[$1] " " $2; t[$1] = t[$1] " " $3; m[$1] = m[$1] " " $4 }
    END { for (k in f) printf "  %-8s first frame s:%s   process s:%s   KiB:%s\n", k, f[k], t[k], m[k] }'
