#!/bin/bash
# Runs the framework's example consumer against a reference game server and an
# asset server started here on loopback, then stops them.
# usage: run_consumer.sh CONSUMER GAMESERVER ASSETSERVER QN BUNDLE_SOURCES WORK_DIR
set -euo pipefail
consumer=$1 gameserver=$2 assetserver=$3 qn=$4 sources=$5 work=$6

rm -rf "$work"
mkdir -p "$work/site/bundles"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Keys for this run only: 40 characters for the wire (both ends), 32 for the
# saved records.
random_key() { (tr -dc 'A-Za-z0-9' < /dev/urandom | head -c "$1") 2>/dev/null || true; }
export QN_NETWORK_INITIAL_SHARED_KEY=$(random_key 40)
export QN_ENCRYPT_HASH_KEY=$(random_key 32)
[[ ${#QN_NETWORK_INITIAL_SHARED_KEY} == 40 && ${#QN_ENCRYPT_HASH_KEY} == 32 ]] || { echo "could not make keys" >&2; exit 1; }

# The first line a server prints that matches PATTERN, waited for up to 10 s.
first_line() {
  local log=$1 pattern=$2 line=""
  for _ in $(seq 200); do
    line=$(grep -m1 -o "$pattern" "$log" || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.05
  done
  echo "no line matching $pattern in $log:" >&2
  cat "$log" >&2
  return 1
}

"$qn" bundle build "$sources" "$work/site/bundles/1.0" > "$work/build.log"

"$gameserver" --host 127.0.0.1 --port 0 > "$work/gameserver.log" 2>&1 &
pids+=($!)
"$assetserver" --root "$work/site" --port 0 > "$work/assetserver.log" 2>&1 &
pids+=($!)
game_url=$(first_line "$work/gameserver.log" 'http://127\.0\.0\.1:[0-9]*/')
asset_url=$(first_line "$work/assetserver.log" 'http://127\.0\.0\.1:[0-9]*')

run() {
  "$consumer" --server "$game_url" --bundles "$asset_url/bundles/1.0" --bundle ui/title --asset title \
    --data-dir "$work/data"
}
out=$(run)
echo "$out"
# A second run reads the record it stored and logs in with the saved credentials.
again=$(run)
echo "$again"
grep -q 'asset bundle ui/title/title: ok: "PUSH TO START"' <<<"$out"
grep -q 'save record: ok (launch 2)' <<<"$again"
grep -q 'network user/login: ok' <<<"$again"
if grep -q 'network user/entry' <<<"$again"; then
  echo "the second run signed up again instead of using the saved credentials" >&2
  exit 1
fi
