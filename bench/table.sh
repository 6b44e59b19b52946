#!/usr/bin/env bash
# The figures table in one run: every row's bench beside its equal-work bare
# side (google-benchmark binaries: 5 repetitions, random interleaving, medians,
# pinned with taskset), then the whole-process rows: the player's frame and the
# cold start-ups in a real window (bench/quorl/window_frames.sh), `qn bundle
# inspect` beside gzip and `qn analytics` beside the sqlite3 shell.
#
#   bench/table.sh BUILD_DIR [CPUS]      (a Release build with benchmarks)
set -euo pipefail
build=$(cd "$1" && pwd)
cpus=${2:-0-3}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
  { echo "bench/table.sh: $build is not a Release build (cmake -DCMAKE_BUILD_TYPE=Release)" >&2; exit 1; }

# The single-threaded benches run on the first of CPUS (moving between CPUs
# costs them up to a third); the solver grid's jobs get the others too.
bench_cpu=${cpus%%[-,]*}

# BINARY FILTER: one bench binary's rows, as JSON in $work.
bench() {
  local binary=$build/bench/$1
  [[ -x $binary ]] || { echo "bench/table.sh: $binary is not built" >&2; exit 1; }
  echo "== $1 ($2)" >&2
  taskset -c "$bench_cpu" "$binary" --benchmark_filter="$2" --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out_format=json --benchmark_out="$work/$(basename "$1").json" > /dev/null
}
bench quorl/play/quorl_bench 'WholeStage'
bench qn/assetbundle/framework_assetbundle_bench 'ReadManifest|ZlibInflateOnly|FirstWalkAfterRead|RegisterRequest'
bench engine/core/engine_core_bench 'DestroyImmediate|Frame_1000ComponentsWithEmptyUpdate|Plain_1000VirtualCalls'
bench engine/net/engine_net_bench 'WebRequestGet10MB|BareCurlEasyGet10MB'
bench qn/persistence/persistence_cipher_bench 'EncryptByAES|DecryptByAES|BareEvpEncrypt|BareEvpDecrypt'
bench qn/log/devtools_log_bench 'LogViewerFrame|BareImGuiClipperFrame'
bench_cpu=$cpus bench tools/solver/solver_bench 'SolverGrid'

echo "| row | ours (median) | bare (median, same run) | ratio |"
echo "|---|---|---|---|"
python3 "$root/bench/table.py" "$work"/*.json
echo
bash "$root/bench/quorl/window_frames.sh" "$build" 600 "$cpus"
echo
python3 "$root/bench/tools/qn/inspect_vs_gzip.py" "$build" "$cpus"
echo
bash "$root/bench/tools/qn/analytics_vs_sqlite.sh" "$build" 1000000 "$cpus"
