#!/usr/bin/env bash
# The game executable and its data folder: a second copy on the same folder
# is told which process has it, plays read-only and never rolls the first
# one's progress back; a folder that cannot be written is read as it is; the
# folder and its files are the owner's alone.
set -euo pipefail
quorl=$1
qn=$2
content=$3
work=$(mktemp -d)
first_pid=
cleanup() {
  [[ -n $first_pid ]] && kill "$first_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
stage() { "$qn" save show progress -s "$1/prefs.sqlite" --content "$content"; }

data=$work/data
mkdir -p "$data"
chmod 0755 "$data"
"$quorl" --headless --frames 30 --content "$content" --data-dir "$data" > "$work/fresh.log" 2>&1 ||
  fail "a fresh run failed: $(cat "$work/fresh.log")"
[[ $(stat -c %a "$data") == 700 ]] || fail "data folder mode $(stat -c %a "$data")"
for f in "$data"/prefs.sqlite "$data"/analytics.sqlite; do
  [[ ! -e $f || $(stat -c %a "$f") == 600 ]] || fail "$f mode $(stat -c %a "$f")"
done
"$qn" save write progress -s "$data/prefs.sqlite" --content "$content" \
  --json '{"CurrentStageID":9,"TotalPlayCount":0,"IsFirst":false}' 2> /dev/null

# Two copies at once: the first keeps the folder, the second is told who has it.
"$quorl" --headless --frames 100000000 --content "$content" --data-dir "$data" > "$work/first.log" 2>&1 &
first_pid=$!
for _ in $(seq 200); do
  grep -q "MainGame : SceneLoaded" "$work/first.log" && break
  sleep 0.05
done
grep -q "MainGame : SceneLoaded" "$work/first.log" || fail "the first copy did not start: $(cat "$work/first.log")"
"$quorl" --headless --frames 60 --content "$content" --data-dir "$data" > "$work/second.log" 2>&1 ||
  fail "the second copy failed: $(cat "$work/second.log")"
out=$(cat "$work/second.log")
grep -q "in use by another running copy (process $first_pid)" <<< "$out" || fail "second: holder not named: $out"
grep -q "Notice: Progress will not be kept" <<< "$out" || fail "second: the player is not told: $out"
grep -q "MainGame : SceneLoaded" <<< "$out" || fail "second: did not play: $out"
! grep -q "Save Error" <<< "$out" || fail "second: tried to save: $out"
# qn changes no record of a folder a game is running on (its next save would
# undo the change); reading still works.
if out=$("$qn" save write progress -s "$data/prefs.sqlite" --content "$content" \
  --json '{"CurrentStageID":3,"TotalPlayCount":0,"IsFirst":false}' 2>&1); then
  fail "qn wrote into the running game's folder: $out"
fi
grep -q "in use by a running game (process $first_pid)" <<< "$out" || fail "qn write: holder not named: $out"
[[ $(stage "$data") == *'"CurrentStageID":9'* ]] || fail "qn's refused write changed the record: $(stage "$data")"
kill "$first_pid"
wait "$first_pid" 2> /dev/null || true
first_pid=
[[ $(stage "$data") == *'"CurrentStageID":9'* ]] || fail "progress rolled back: $(stage "$data")"

# A folder that cannot be written. Root ignores file modes, so as root the
# folder is a read-only bind mount (or, where mounting is not allowed, the
# game runs as the unprivileged user "nobody" when it can reach the build).
ro=$work/ro
cp -a "$data" "$ro"
rm -f "$ro/.lock"
as_user=()
mounted=
if [[ $(id -u) == 0 ]]; then
  if mount --bind "$ro" "$ro" 2> /dev/null && mount -o remount,bind,ro "$ro" 2> /dev/null; then
    mounted=$ro
    trap 'umount "$mounted" 2> /dev/null || true; cleanup' EXIT
  else
    [[ -n $(mount | grep " $ro ") ]] && umount "$ro"
    chmod 0755 "$work"
    chown -R 65534:65534 "$ro"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    if ! "${as_user[@]}" test -x "$quorl"; then
      echo "SKIP: the read-only case needs a bind mount (not allowed here) or a build the user nobody can run"
      exit 77
    fi
  fi
fi
[[ -n $mounted ]] || chmod 0500 "$ro"
rc=0
"${as_user[@]}" "$quorl" --headless --frames 60 --content "$content" --data-dir "$ro" > "$work/ro.log" 2>&1 || rc=$?
out=$(cat "$work/ro.log")
[[ $rc == 0 ]] || fail "read-only: exit $rc: $out"
grep -q "Notice: Progress will not be kept: the data folder $ro cannot be written" <<< "$out" ||
  fail "read-only: the player is not told: $out"
grep -q "MainGame : SceneLoaded" <<< "$out" || fail "read-only: did not play: $out"
out=$("${as_user[@]}" "$qn" save show progress -s "$ro/prefs.sqlite" --content "$content" 2>&1) ||
  fail "read-only: qn save show failed: $out"
[[ $out == *'"CurrentStageID":9'* ]] || fail "read-only: qn save show gave '$out'"
out=$("${as_user[@]}" "$qn" analytics list --data-dir "$ro" 2>&1) || fail "read-only: qn analytics list failed: $out"
if [[ -n $mounted ]]; then
  umount "$mounted"
  mounted=
else
  chmod 0700 "$ro"
fi
echo "data folder cases passed"
