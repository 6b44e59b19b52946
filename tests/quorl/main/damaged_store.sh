#!/usr/bin/env bash
# The game executable meets a damaged preference store (truncated, random
# bytes, a bad header, a folder in its place, each with SQLite side files
# beside it): the store and its side files are kept as they were under
# prefs.sqlite.damaged, the log names the real cause, the player is told once,
# and the game plays from stage 1 with a fresh store. With no store at all it
# stops with a message and a non-zero exit instead of playing on unsaved.
set -euo pipefail
quorl=$1
qn=$2
content=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

run() { # run DATA_DIR LOG
  local rc=0
  "$quorl" --headless --frames 60 --content "$content" --data-dir "$1" > "$2" 2>&1 || rc=$?
  return $rc
}

damage() { # damage KIND DIR
  local store=$2/prefs.sqlite
  case $1 in
    truncated)
      run "$2" "$work/first.log" || fail "the first run of a fresh store failed"
      truncate -s 4096 "$store" ;;
    random) head -c 8192 /dev/urandom > "$store" ;;
    header)
      run "$2" "$work/first.log" || fail "the first run of a fresh store failed"
      printf 'NotAStore format' | dd of="$store" conv=notrunc status=none ;;
    folder) mkdir -p "$store/inside"; echo kept > "$store/inside/note.txt" ;;
  esac
}

for kind in truncated random header folder; do
  dir=$work/$kind
  mkdir -p "$dir"
  damage "$kind" "$dir"
  printf 'log of the damaged store' > "$dir/prefs.sqlite-wal"
  printf 'its index' > "$dir/prefs.sqlite-shm"
  if [[ $kind != folder ]]; then cp "$dir/prefs.sqlite" "$work/original"; fi

  run "$dir" "$work/$kind.log" || fail "$kind: exit $? ($(cat "$work/$kind.log"))"
  out=$(cat "$work/$kind.log")
  kept=$dir/prefs.sqlite.damaged
  grep -q "The preference store could not be read (cannot open the preference store: $dir/prefs.sqlite: " <<< "$out" ||
    fail "$kind: the log does not give the cause: $out"
  grep -q "it was kept as $kept and a fresh store was started" <<< "$out" || fail "$kind: no kept path: $out"
  [[ $(grep -c "Notice: Saved progress could not be read; it was kept as $kept" <<< "$out") == 1 ]] ||
    fail "$kind: the player was not told once: $out"
  grep -q "MainGame : SceneLoaded" <<< "$out" || fail "$kind: the game did not start: $out"
  ! grep -qiE "SetStore|stage index|Save Error|Load Error" <<< "$out" || fail "$kind: record errors: $out"
  if [[ $kind == folder ]]; then
    [[ $(cat "$kept/inside/note.txt") == kept ]] || fail "folder: its contents were not kept"
  else
    cmp -s "$work/original" "$kept" || fail "$kind: the kept store is not byte-identical"
  fi
  [[ $(cat "$kept-wal") == 'log of the damaged store' ]] || fail "$kind: the -wal file was not kept"
  [[ $(cat "$kept-shm") == 'its index' ]] || fail "$kind: the -shm file was not kept"

  # The fresh store holds the first-start record; a second run is quiet.
  out=$("$qn" save show progress -s "$dir/prefs.sqlite" --content "$content")
  [[ $out == '{"CurrentStageID":1,"TotalPlayCount":0,"IsFirst":true}' ]] || fail "$kind: fresh record '$out'"
  run "$dir" "$work/again.log" || fail "$kind: the second run failed"
  ! grep -qE "Notice:|\[error\]" "$work/again.log" || fail "$kind: the second run: $(cat "$work/again.log")"
done

# No store can be made at all (a file where its folder should be).
echo "not a folder" > "$work/file"
rc=0
run "$work/file/data" "$work/none.log" || rc=$?
out=$(cat "$work/none.log")
[[ $rc != 0 ]] || fail "no store: exit 0: $out"
grep -q "The preference store cannot be opened: $work/file/data/prefs.sqlite: cannot create the folder" <<< "$out" ||
  fail "no store: the log does not give the cause: $out"
grep -q "Saved progress cannot be kept: " <<< "$out" || fail "no store: the player is not told: $out"
! grep -q "MainGame : SceneLoaded" <<< "$out" || fail "no store: the game played on unsaved: $out"
echo "damaged preference stores passed"
