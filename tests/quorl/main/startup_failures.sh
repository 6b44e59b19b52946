#!/usr/bin/env bash
# A headless run whose start-up fails (start-up data missing, IsLoad off, a
# list without a scene loader) says why and exits 1 instead of 0.
set -euo pipefail
quorl=$1
content=$2
data=$3 # the test data folder holding the broken start-up data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
init="Addressables/ScriptableObject/Common/Initialize Object Data.json"

for case in missing-data is-load-off no-loader; do
  cp -r "$content" "$work/$case"
  case $case in
    missing-data) rm "$work/$case/$init"; expect="could not be loaded" ;;
    is-load-off) cp "$data/is-load-off/ScriptableObject/Common/Initialize Object Data.json" "$work/$case/$init"
      expect="has IsLoad off" ;;
    no-loader) cp "$data/no-loader/ScriptableObject/Common/Initialize Object Data.json" "$work/$case/$init"
      expect="lists no scene loader" ;;
  esac
  rc=0
  "$quorl" --headless --frames 600 --content "$work/$case" --data-dir "$work/$case-data" > "$work/$case.log" 2>&1 || rc=$?
  out=$(cat "$work/$case.log")
  [[ $rc == 1 ]] || fail "$case: exit $rc: $out"
  grep -q "\[error\].*$expect" <<< "$out" || fail "$case: the log does not say why: $out"
done
echo "start-up failures passed"
