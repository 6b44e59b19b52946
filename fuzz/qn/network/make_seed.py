#!/usr/bin/env python3
"""Writes a seed of the response fuzz target: a response as the server sends
it (gzip of Base64 of IV + AES-256-CBC of the JSON, signed with HMAC-SHA256
under the fuzz target's shared key) in the target's input layout.

    fuzz/network/make_seed.py OUT JSON [RESULT]

JSON is the answer's text; RESULT the QNF_RESULT header (default 0)."""
import base64
import gzip
import hashlib
import hmac
import os
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

SHARED_KEY = b"0123456789abcdef0123456789ABCDEFwxyz"  # as in ResponseFuzz.cpp


def main():
    out, json = sys.argv[1], sys.argv[2].encode()
    result = sys.argv[3] if len(sys.argv) > 3 else "0"
    iv = os.urandom(16)
    padder = padding.PKCS7(128).padder()
    plain = padder.update(json) + padder.finalize()
    encryptor = Cipher(algorithms.AES(SHARED_KEY[:32]), modes.CBC(iv)).encryptor()
    cipher = encryptor.update(plain) + encryptor.finalize()
    body = gzip.compress(base64.b64encode(iv + cipher), mtime=0)
    mac = hmac.new(SHARED_KEY, body, hashlib.sha256).hexdigest()
    headers = f"QNF_RESULT: {result}\nQNFHASH: {mac}".encode()
    with open(out, "wb") as f:
        f.write(len(headers).to_bytes(2, "big") + headers + body)


if __name__ == "__main__":
    main()
