#!/usr/bin/env bash
# qn save: write, show, list and delete records in a real preference store,
# with the key from a flag, an environment variable or a config asset, and a
# non-zero exit with a message on every error.
set -euo pipefail
qn=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/expect_error.sh"
store=$work/prefs.sqlite
key=save-test-hash-key-0123456789
progress_key=UXVvcmwuQ29tbW9uLlNhdmUuT21icmVsSnNvblNhdmVEYXRh
unset QN_ENCRYPT_HASH_KEY

# Write with members out of order and missing: stored in declaration order.
"$qn" save write progress -s "$store" -k "$key" --json '{"IsFirst":false,"CurrentStageID":17}' 2> /dev/null
out=$("$qn" save show progress -s "$store" -k "$key")
[[ $out == '{"CurrentStageID":17,"TotalPlayCount":0,"IsFirst":false}' ]] || fail "show gave '$out'"

# The stored value: Base64 of a 16-byte IV and one AES block per 16 JSON bytes; fresh IV each write.
if command -v sqlite3 > /dev/null; then
  first=$(sqlite3 "$store" "SELECT value FROM prefs WHERE key = '$progress_key'")
  [[ $(printf %s "$first" | base64 -d | wc -c) == 80 ]] || fail "stored value is not 16 + 64 bytes"
  "$qn" save write progress -s "$store" -k "$key" --json '{"CurrentStageID":17}' 2> /dev/null
  second=$(sqlite3 "$store" "SELECT value FROM prefs WHERE key = '$progress_key'")
  [[ $first != "$second" ]] || fail "two writes stored the same value (IV not fresh)"
fi

# The key from an environment variable and from a config asset file.
export SAVE_TEST_KEY=$key
out=$("$qn" save show progress -s "$store" --key-env SAVE_TEST_KEY --pretty)
grep -q '"CurrentStageID": 17' <<< "$out" || fail "--key-env show gave '$out'"
printf '{"isDebugMode":false,"encryptHashKey":"%s"}' "$key" > "$work/QN.Basic.Config.json"
out=$("$qn" save show progress -s "$store" --config "$work/QN.Basic.Config.json")
grep -q '"CurrentStageID":17' <<< "$out" || fail "--config show gave '$out'"
# ...and from the content folder, with the environment override winning.
mkdir -p "$work/content/Resources"
printf '{"encryptHashKey":"not-the-key-of-this-store"}' > "$work/content/Resources/QN.Basic.Config.json"
out=$(QN_ENCRYPT_HASH_KEY=$key "$qn" save show progress -s "$store" --content "$work/content")
grep -q '"CurrentStageID":17' <<< "$out" || fail "content config with override gave '$out'"

# Every known record type is ordered and type-checked: the network record too.
echo=$("$qn" save write network -s "$store" -k "$key" \
  --json '{"password":"p4ss-w0rd","uuid":"0c2f1e5a-8d1b-4b7e-9a3c-2f4d5e6f7a8b","userId":"42"}' 2>&1)
# The write's echo masks the password; show is asked for the record and prints it.
[[ $echo == *'"password":"********"'* && $echo != *p4ss-w0rd* ]] || fail "the write echoed the secret: '$echo'"
out=$("$qn" save show network -s "$store" -k "$key")
[[ $out == '{"uuid":"0c2f1e5a-8d1b-4b7e-9a3c-2f4d5e6f7a8b","userId":"42","password":"p4ss-w0rd"}' ]] ||
  fail "network show gave '$out'"
expect_error "userId" "$qn" save write network -s "$store" -k "$key" --json '{"uuid":"u","userId":42}'
expect_error "not a valid record" "$qn" save write QN.Network.NetworkSaveData -s "$store" -k "$key" \
  --json '{"password":false}'
expect_error "not a valid record" "$qn" save write user -s "$store" -k "$key" --json '[]'
out=$("$qn" save show network -s "$store" -k "$key")
[[ $out == *'"userId":"42"'* ]] || fail "a refused write changed the stored network record: '$out'"

# The user record, written from standard input; list shows both, and a value kept aside.
echo '{}' | "$qn" save write user -s "$store" -k "$key" --in - 2> /dev/null
[[ $("$qn" save show Quorl.UserSaveData -s "$store" -k "$key") == '{}' ]] || fail "user record"
if command -v sqlite3 > /dev/null; then
  sqlite3 "$store" "INSERT INTO prefs (key, type, value) SELECT key || '.backup', type, value FROM prefs WHERE key = '$progress_key'"
fi
listing=$("$qn" save list -s "$store")
grep -q "^progress.*$progress_key.*stored" <<< "$listing" || fail "list lacks the progress record: $listing"
grep -q "^user.*UXVvcmwuVXNlclNhdmVEYXRh.*stored" <<< "$listing" || fail "list lacks the user record: $listing"
if command -v sqlite3 > /dev/null; then
  grep -q "$progress_key.backup" <<< "$listing" || fail "list lacks the kept-aside value: $listing"
  out=$("$qn" save show -s "$store" -k "$key" --from-key "$progress_key.backup")
  grep -q '"CurrentStageID":17' <<< "$out" || fail "kept-aside value shows '$out'"
fi

# Errors: exit non-zero with a message saying what failed.
expect_error "cannot be decoded" "$qn" save show progress -s "$store" -k "another-key-entirely-000"
expect_error "15 characters" "$qn" save show progress -s "$store" -k "fifteen-chars!!"
expect_error "does not exist" "$qn" save show progress -s "$work/missing.sqlite" -k "$key"
expect_error "not a valid record" "$qn" save write progress -s "$store" -k "$key" --json '{"CurrentStageID":"x"}'
expect_error "not a valid record" "$qn" save write progress -s "$store" -k "$key" --json '{"CurrentStageID":1} junk'
{ printf '{"x":'; head -c 100000 /dev/zero | tr '\0' '['; head -c 100000 /dev/zero | tr '\0' ']'
  printf ',"CurrentStageID":2,"IsFirst":false}'; } > "$work/deep.json"
for record in progress user; do
  expect_error "nested deeper than 1000 levels" "$qn" save write "$record" -s "$store" -k "$key" --in "$work/deep.json"
done
expect_error "QN.Basic.Config" "$qn" save show progress -s "$store" --content "$work/nowhere"
expect_error "name the record" "$qn" save show -s "$store" -k "$key"
expect_error "--store" "$qn" save list
"$qn" save delete progress -s "$store" 2> /dev/null
expect_error "no entry for Quorl.Common.Save.OmbrelJsonSaveData" "$qn" save show progress -s "$store" -k "$key"
expect_error "no entry" "$qn" save delete progress -s "$store"
"$qn" save write --help | grep -q -- "--json" || fail "write --help lacks its options"
echo "qn save round trips passed"
