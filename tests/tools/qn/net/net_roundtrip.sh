#!/usr/bin/env bash
# qn wire encode|decode round trips under a shared key, and qn net handshake
# (gate/open -> user/entry -> user/login) against the reference game server,
# started here on a free loopback port and stopped on exit.
set -euo pipefail
qn=$1
gameserver=$2
work=$(mktemp -d)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/server.log ]] && sed 's/^/  server: /' "$work/server.log" >&2
  exit 1
}
source "$(dirname "$0")/../expect_error.sh"
# The value of a string member "name" in qn's indented JSON output.
member() { sed -n "s/^ *\"$1\": \"\(.*\)\",\?$/\1/p" | head -n 1; }

# Throw-away keys of the right shapes: 40 characters for the wire, 16+ for the
# saved records.
export QN_NETWORK_INITIAL_SHARED_KEY=$(head -c 300 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 40)
export QN_ENCRYPT_HASH_KEY=$(head -c 300 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 32)
[[ ${#QN_NETWORK_INITIAL_SHARED_KEY} == 40 && ${#QN_ENCRYPT_HASH_KEY} == 32 ]] || fail "could not make test keys"

# --- qn wire ----------------------------------------------------------------
printf '%s' '{"api":{"atime":"20240131t235959+09:00123","platform":-1,"cver":"1.0.0"},"user":{"uid":"u1","pwd":"secret ステージ"}}' > "$work/req.json"
"$qn" wire encode --in "$work/req.json" --sid sess-1 --out "$work/body.bin" > "$work/enc.json"
hash=$(member hash < "$work/enc.json")
[[ $hash =~ ^[0-9a-f]{64}$ ]] || fail "encode printed no lower-case SHA-256 hash header: $(cat "$work/enc.json")"
[[ $(member sid < "$work/enc.json") == sess-1 ]] || fail "encode lost the sid header"
[[ $(member Content-Type < "$work/enc.json") == application/json ]] || fail "encode lost the content type"
[[ $(member Accept-Encoding < "$work/enc.json") == gzip ]] || fail "encode lost Accept-Encoding"
cmp -s "$work/req.json" "$work/body.bin" && fail "the body was written in the clear"
! grep -q -F "$QN_NETWORK_INITIAL_SHARED_KEY" "$work/enc.json" || fail "encode printed the shared key"

# Decoding with the signature check gives the same JSON back, also from Base64.
"$qn" wire decode --request --hash "$hash" --in "$work/body.bin" > "$work/dec.json"
grep -q '"signature": "hash verified"' "$work/dec.json" || fail "decode did not verify: $(cat "$work/dec.json")"
back=$(jq -c .json "$work/dec.json")
[[ $back == $(jq -c . "$work/req.json") ]] || fail "round trip gave $back"
b64=$("$qn" wire encode --in "$work/req.json" | jq -r .bodyBase64)
[[ $("$qn" wire decode --base64 "$b64" | jq -c .json) == $(jq -c . "$work/req.json") ]] ||
  fail "Base64 round trip without a signature check differs"

# Failures exit non-zero with the client error type.
wrong=$(printf '%064d' 0)
expect_error InvalidResponseHash "$qn" wire decode --request --hash "$wrong" --in "$work/body.bin"
expect_error InvalidResponseHash "$qn" wire decode --request --hash "${hash^^}" --in "$work/body.bin"
expect_error InvalidResponseHash env QN_NETWORK_INITIAL_SHARED_KEY="${QN_NETWORK_INITIAL_SHARED_KEY}x" \
  "$qn" wire decode --request --hash "$hash" --in "$work/body.bin"
expect_error FailedEncrypt env QN_NETWORK_INITIAL_SHARED_KEY=0123456789012345678901234567890 \
  "$qn" wire encode --in "$work/req.json"
expect_error "not JSON" bash -c "printf '{oops' | '$qn' wire encode"
expect_error "no shared key" env -u QN_NETWORK_INITIAL_SHARED_KEY "$qn" wire encode --in "$work/req.json"
# 100,000 levels deep: refused with a message, no crash.
{ printf '{"x":'; head -c 100000 /dev/zero | tr '\0' '['; head -c 100000 /dev/zero | tr '\0' ']'
  printf ',"a":1,"b":2}'; } > "$work/deep.json"
expect_error "nested deeper than 1000 levels" "$qn" wire encode --in "$work/deep.json"

# --- the reference server -----------------------------------------------------
"$gameserver" --host 127.0.0.1 --port 0 > "$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 1 200); do
  # The background job may not have created its log yet: no port this time round.
  port=$(sed -n 's#^quorl-gameserver: listening on http://127.0.0.1:\([0-9]*\)/$#\1#p' "$work/server.log" 2> /dev/null || true)
  [[ -n $port ]] && break
  kill -0 "$server_pid" 2> /dev/null || fail "the game server exited at start"
  sleep 0.05
done
[[ -n $port ]] || fail "the game server did not report its port"
for _ in $(seq 1 100); do
  (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null && break
  sleep 0.05
done
url=http://127.0.0.1:$port/

# --- qn net handshake ---------------------------------------------------------
store=$work/net.sqlite
"$qn" net handshake --url "$url" --store "$store" > "$work/first.txt" 2>&1 || fail "first handshake: $(cat "$work/first.txt")"
for step in gate/open user/entry user/login; do
  grep -q "^$step: ok (" "$work/first.txt" || fail "first handshake lacks '$step: ok': $(cat "$work/first.txt")"
done
uuid=$(sed -n 's/^uuid: //p' "$work/first.txt")
[[ $uuid =~ ^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$ ]] || fail "uuid '$uuid' is not a version-4 UUID"
saved=$(grep '^saved credentials' "$work/first.txt")
user=$(sed -n 's/.*, userId \([^,]*\), password.*/\1/p' <<< "$saved")
[[ -n $user && $user != "(none)" ]] || fail "no saved userId: $saved"
grep -q 'password \*\*\*\*\*\*\*\* (' <<< "$saved" || fail "the password is not masked: $saved"

# A second run reads the saved record: same installation, no new account.
"$qn" net handshake --url "$url" --store "$store" > "$work/second.txt" 2>&1 || fail "second handshake: $(cat "$work/second.txt")"
grep -q '^user/entry' "$work/second.txt" && fail "second handshake registered again: $(cat "$work/second.txt")"
grep -q '^user/login: ok (' "$work/second.txt" || fail "second login failed: $(cat "$work/second.txt")"
[[ $(sed -n 's/^uuid: //p' "$work/second.txt") == "$uuid" ]] || fail "the uuid changed between runs"
grep -q ", userId $user, " "$work/second.txt" || fail "the saved userId changed: $(cat "$work/second.txt")"

# An answer nested 200,000 levels deep fails to parse; the tool does not crash.
curl -sS -f -X POST --data 'deep:200000' "${url}control/fault" > /dev/null || fail "control endpoint refused the deep fault"
expect_error "gate/open: failed: FailedParse" "$qn" net handshake --url "$url" --store "$store"

# A server error number reaches the tool as its level; the control endpoint
# queues it for the next request.
curl -sS -f -X POST --data 'result:50001' "${url}control/fault" > /dev/null || fail "control endpoint refused the fault"
expect_error "gate/open: failed: None (level" "$qn" net handshake --url "$url" --store "$store"
# A closed port fails the handshake instead of hanging.
kill "$server_pid"
wait "$server_pid" 2> /dev/null || true
server_pid=
grep -q '^quorl-gameserver: stopped$' "$work/server.log" || fail "the game server did not stop on SIGTERM"
expect_error "handshake failed" "$qn" net handshake --url "$url" --store "$store" --timeout 2
echo "qn wire and qn net passed"
