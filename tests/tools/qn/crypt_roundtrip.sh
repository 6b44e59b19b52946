#!/usr/bin/env bash
# qn crypt: round trips through every family, interoperability with the
# openssl command for AES, and a non-zero exit with a message on bad input.
set -euo pipefail
qn=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/expect_error.sh"

key16=0123456789abcdef
key32=0123456789abcdefghijklmnopqrstuv
iv16=000102030405060708090a0b0c0d0e0f

# Text round trips for each block size (IV carried in front of the ciphertext).
for block in 128 192 256; do
  c=$("$qn" crypt encrypt -k "$key32" -b "$block" --iv-prefix -t "stage 42 — ステージ")
  p=$("$qn" crypt decrypt -k "$key32" -b "$block" --iv-prefix -t "$c" --strip-zeros)
  [[ $p == "stage 42 — ステージ" ]] || fail "rijndael $block round trip gave '$p'"
done

# A binary file through raw output and input, zero padding kept without --strip-zeros.
head -c 1000 /dev/urandom > "$work/plain.bin"
"$qn" crypt encrypt -k "$key16" -b 128 --iv "$iv16" --in "$work/plain.bin" --raw -o "$work/c.bin"
[[ $(stat -c %s "$work/c.bin") == 1008 ]] || fail "raw ciphertext of 1000 bytes is not 1008 bytes"
"$qn" crypt decrypt -k "$key16" -b 128 --iv "$iv16" --in "$work/c.bin" --raw -o "$work/back.bin"
[[ $(stat -c %s "$work/back.bin") == 1008 ]] || fail "decrypted zero-padded file is not 1008 bytes"
cmp -n 1000 "$work/plain.bin" "$work/back.bin" || fail "binary round trip differs"

# AES-256 PKCS#7 and AES-128 zero padding agree with the openssl command.
if command -v openssl > /dev/null; then
  keyhex=$(printf %s "$key32" | od -An -tx1 | tr -d ' \n')
  printf 'interop text' > "$work/t.txt"
  ours=$("$qn" crypt encrypt -f aes -k "$key32" --iv "$iv16" --in "$work/t.txt")
  theirs=$(openssl enc -aes-256-cbc -K "$keyhex" -iv "$iv16" -in "$work/t.txt" | base64 -w0)
  [[ $ours == "$theirs" ]] || fail "aes-256 ciphertext differs from openssl: $ours vs $theirs"
  p=$(printf %s "$theirs" | base64 -d | "$qn" crypt decrypt -f aes -k "$key32" --iv "$iv16" --raw --in - --strip-zeros)
  [[ $p == "interop text" ]] || fail "openssl ciphertext decrypted to '$p'"

  key16hex=$(printf %s "$key16" | od -An -tx1 | tr -d ' \n')
  head -c 1008 "$work/back.bin" > "$work/padded.bin"
  theirs=$(openssl enc -aes-128-cbc -nopad -K "$key16hex" -iv "$iv16" -in "$work/padded.bin" | base64 -w0)
  ours=$(base64 -w0 < "$work/c.bin")
  [[ $ours == "$theirs" ]] || fail "aes-128 zero-padded ciphertext differs from openssl"
fi

# The password family.
c=$("$qn" crypt encrypt -f password --password-env HOME --salt "salt1234" -t "by password")
p=$("$qn" crypt decrypt -f password --password-env HOME --salt "salt1234" -t "$c" --strip-zeros)
[[ $p == "by password" ]] || fail "password round trip gave '$p'"

# Every error exits non-zero with a message.
expect_error "17 bytes" "$qn" crypt encrypt -k "0123456789abcdeé" -b 128 --iv-prefix -t x
expect_error "not a valid Base64" "$qn" crypt decrypt -k "$key16" -b 128 --iv "$iv16" -t "%%%%"
expect_error "Padding is invalid" "$qn" crypt decrypt -f aes -k "$key32" --iv "$iv16" -t "AAAAAAAAAAAAAAAAAAAAAA=="
expect_error "needs --iv" "$qn" crypt encrypt -k "$key16" -t x
expect_error "block size" "$qn" crypt encrypt -k "$key16" -b 100 --iv-prefix -t x
expect_error "Salt is not at least eight bytes" "$qn" crypt encrypt -f password --password p --salt short -t x
expect_error "cannot read" "$qn" crypt encrypt -k "$key16" --iv-prefix --in "$work/missing"
expect_error "hexadecimal" "$qn" crypt encrypt -k "$key16" -b 128 --iv "zz" -t x
expect_error "subcommand" "$qn" crypt
"$qn" crypt decrypt --help | grep -q -- "--strip-zeros" || fail "decrypt --help lacks its options"
echo "qn crypt round trips passed"
