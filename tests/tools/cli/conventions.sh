#!/usr/bin/env bash
# usage: conventions.sh VERSION BUNDLE_SOURCES QUORL QN SOLVER GAMESERVER ASSETSERVER
set -euo pipefail
version=$1 sources=$2
shift 2
programs=("$@")
qn=$2 solver=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/quorl-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs a command, keeping its exit code, standard output and error.
run() { set +e; "$@" > "$work/out" 2> "$work/err"; rc=$?; set -e; }

# --version and a bad flag, for every program (named as installed).
for program in "${programs[@]}"; do
  name=${program##*/}
  run "$program" --version
  [ "$rc" -eq 0 ] || fail "$name --version exits $rc"
  [ "$(cat "$work/out")" = "$name $version" ] || fail "$name --version prints '$(cat "$work/out")'"
  [ ! -s "$work/err" ] || fail "$name --version writes to standard error: $(cat "$work/err")"
  for bad in "--no-such-flag" "--no-such-option=3"; do
    run "$program" "$bad"
    [ "$rc" -eq 2 ] || fail "$name $bad exits $rc, not 2"
    grep -qF -- "${bad%%=*}" "$work/err" || fail "$name $bad: the message does not name it: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$name $bad writes to standard output"
  done
done

# A bad value and a bad subcommand name the argument too.
run "$solver" --jobs many
[ "$rc" -eq 2 ] && grep -q -- "--jobs.*'many'" "$work/err" || fail "solver --jobs many: rc $rc, $(cat "$work/err")"
# Options that parse but do not make a command are usage errors as well.
run "$qn" crypt encrypt --text hi
[ "$rc" -eq 2 ] && grep -q -- "--iv" "$work/err" || fail "qn crypt encrypt without an IV: rc $rc, $(cat "$work/err")"
run "$qn" crypt no-such-command
[ "$rc" -eq 2 ] && grep -q "no-such-command" "$work/err" || fail "qn crypt no-such-command: rc $rc, $(cat "$work/err")"

# NO_COLOR on a terminal: the log's level tags lose their colours. The game
# logs an error (no content here) on a pseudo-terminal made by script(1).
cd "$work"
logged() { # logged NO_COLOR_VALUE -> the terminal's bytes
  NO_COLOR=$1 script -qec "${programs[0]} --headless --frames 1 --content $work/none" /dev/null || true
}
logged "" | grep -q $'\e\[' || fail "the game's log on a terminal has no colours without NO_COLOR"
! logged 1 | grep -q $'\e\[' || fail "the game's log has colours with NO_COLOR=1"

# qn bundle commands outside the source tree: no game content read, no error lines.
run "$qn" bundle build "$sources" "$work/site" --quiet
[ "$rc" -eq 0 ] || fail "qn bundle build exits $rc: $(cat "$work/err")"
run "$qn" bundle inspect "$work/site/Linux/CustomLinuxManifest"
[ "$rc" -eq 0 ] || fail "qn bundle inspect exits $rc: $(cat "$work/err")"
! grep -qi "error" "$work/err" || fail "qn bundle inspect logs: $(cat "$work/err")"

# The solver writes reports only where asked.
mkdir "$work/empty"
cd "$work/empty"
run "$solver" --last 1 --directions 1 --powers 1 --jobs 1 --quiet
[ "$rc" -le 1 ] || fail "solver exits $rc: $(cat "$work/err")"
[ -z "$(ls -A)" ] || fail "the solver wrote $(ls -A) into the working directory unasked"
! grep -E '\[(error|warning)\]' "$work/err" || fail "the solver logs the errors above on a good run"
run "$solver" --last 1 --directions 1 --powers 1 --jobs 1 --quiet --csv "$work/report.csv"
[ -s "$work/report.csv" ] || fail "the solver did not write --csv $work/report.csv"
[ -z "$(ls -A)" ] || fail "the solver wrote $(ls -A) besides the asked report"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all conventions hold"
