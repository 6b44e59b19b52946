#!/usr/bin/env python3
"""Known-answer vectors for Rijndael with 128-, 192- and 256-bit blocks and keys.

A deliberately plain implementation straight from the cipher's definition
(byte matrix state, S-box from the field inverse and the affine map,
polynomial MixColumns, the general key schedule), independent of the
table-driven C++ code it checks. It first proves itself on the three AES
examples of FIPS 197, Appendix C, then writes rijndael_vectors.txt:

    <block bits> <key bits> <key hex> <iv hex> <plaintext hex> <ciphertext hex>

An all-zero IV with one block is plain single-block encryption.
Run: python3 make_rijndael_vectors.py > rijndael_vectors.txt
"""
import hashlib


def gmul(a, b):
    p = 0
    for _ in range(8):
        if b & 1:
            p ^= a
        hi = a & 0x80
        a = (a << 1) & 0xFF
        if hi:
            a ^= 0x1B
        b >>= 1
    return p


def inverse(x):
    if x == 0:
        return 0
    for y in range(1, 256):
        if gmul(x, y) == 1:
            return y
    raise ValueError(x)


def affine(b):
    c = 0x63
    out = 0
    for i in range(8):
        bit = ((b >> i) ^ (b >> ((i + 4) % 8)) ^ (b >> ((i + 5) % 8)) ^ (b >> ((i + 6) % 8))
               ^ (b >> ((i + 7) % 8)) ^ (c >> i)) & 1
        out |= bit << i
    return out


SBOX = [affine(inverse(x)) for x in range(256)]
INV_SBOX = [0] * 256
for i, s in enumerate(SBOX):
    INV_SBOX[s] = i

SHIFTS = {4: (0, 1, 2, 3), 6: (0, 1, 2, 3), 8: (0, 1, 3, 4)}


def key_expansion(key, nb):
    nk = len(key) // 4
    nr = max(nb, nk) + 6
    w = [list(key[4 * i:4 * i + 4]) for i in range(nk)]
    rcon = 1
    for i in range(nk, nb * (nr + 1)):
        temp = list(w[i - 1])
        if i % nk == 0:
            temp = temp[1:] + temp[:1]
            temp = [SBOX[b] for b in temp]
            temp[0] ^= rcon
            rcon = gmul(rcon, 2)
        elif nk > 6 and i % nk == 4:
            temp = [SBOX[b] for b in temp]
        w.append([a ^ b for a, b in zip(w[i - nk], temp)])
    return w, nr


def to_state(block, nb):
    return [[block[r + 4 * c] for c in range(nb)] for r in range(4)]


def from_state(state, nb):
    return bytes(state[r][c] for c in range(nb) for r in range(4))


def add_round_key(state, w, rnd, nb):
    for c in range(nb):
        for r in range(4):
            state[r][c] ^= w[rnd * nb + c][r]


def shift_rows(state, nb, inverse_dir=False):
    for r in range(4):
        s = SHIFTS[nb][r]
        if inverse_dir:
            s = -s
        state[r] = [state[r][(c + s) % nb] for c in range(nb)]


def mix_columns(state, nb, matrix):
    for c in range(nb):
        col = [state[r][c] for r in range(4)]
        for r in range(4):
            state[r][c] = (gmul(matrix[0], col[r]) ^ gmul(matrix[1], col[(r + 1) % 4])
                           ^ gmul(matrix[2], col[(r + 2) % 4]) ^ gmul(matrix[3], col[(r + 3) % 4]))


def encrypt_block(block, key):
    nb = len(block) // 4
    w, nr = key_expansion(key, nb)
    state = to_state(block, nb)
    add_round_key(state, w, 0, nb)
    for rnd in range(1, nr + 1):
        state = [[SBOX[b] for b in row] for row in state]
        shift_rows(state, nb)
        if rnd != nr:
            mix_columns(state, nb, (2, 3, 1, 1))
        add_round_key(state, w, rnd, nb)
    return from_state(state, nb)


def decrypt_block(block, key):
    nb = len(block) // 4
    w, nr = key_expansion(key, nb)
    state = to_state(block, nb)
    add_round_key(state, w, nr, nb)
    for rnd in range(nr - 1, -1, -1):
        shift_rows(state, nb, inverse_dir=True)
        state = [[INV_SBOX[b] for b in row] for row in state]
        add_round_key(state, w, rnd, nb)
        if rnd != 0:
            mix_columns(state, nb, (14, 11, 13, 9))
    return from_state(state, nb)


def cbc_encrypt(data, key, iv):
    out = b""
    prev = iv
    n = len(iv)
    for i in range(0, len(data), n):
        prev = encrypt_block(bytes(a ^ b for a, b in zip(data[i:i + n], prev)), key)
        out += prev
    return out


def cbc_decrypt(data, key, iv):
    out = b""
    prev = iv
    n = len(iv)
    for i in range(0, len(data), n):
        out += bytes(a ^ b for a, b in zip(decrypt_block(data[i:i + n], key), prev))
        prev = data[i:i + n]
    return out


def stream(label, n):
    out = b""
    counter = 0
    while len(out) < n:
        out += hashlib.sha256(f"{label}/{counter}".encode()).digest()
        counter += 1
    return out[:n]


def self_check():
    pt = bytes.fromhex("00112233445566778899aabbccddeeff")
    expected = {
        16: "69c4e0d86a7b0430d8cdb78070b4c55a",
        24: "dda97ca4864cdfe06eaf70a0ec0d7191",
        32: "8ea2b7ca516745bfeafc49904b496089",
    }
    for klen, ct in expected.items():
        key = bytes(range(klen))
        assert encrypt_block(pt, key).hex() == ct, klen
        assert decrypt_block(bytes.fromhex(ct), key) == pt, klen


def main():
    self_check()
    print("# Rijndael known-answer vectors, produced by make_rijndael_vectors.py")
    print("# block_bits key_bits key iv plaintext ciphertext")
    for block_bits in (128, 192, 256):
        nbytes = block_bits // 8
        for key_bits in (128, 192, 256):
            kbytes = key_bits // 8
            # Single block, counting key and plaintext.
            key = bytes(range(kbytes))
            pt = bytes((0x11 * i) & 0xFF for i in range(nbytes))
            iv = bytes(nbytes)
            ct = cbc_encrypt(pt, key, iv)
            assert cbc_decrypt(ct, key, iv) == pt
            print(block_bits, key_bits, key.hex(), iv.hex(), pt.hex(), ct.hex())
            # Three chained blocks under pseudo-random key, IV and data.
            label = f"{block_bits}-{key_bits}"
            key = stream("key/" + label, kbytes)
            iv = stream("iv/" + label, nbytes)
            pt = stream("pt/" + label, 3 * nbytes)
            ct = cbc_encrypt(pt, key, iv)
            assert cbc_decrypt(ct, key, iv) == pt
            print(block_bits, key_bits, key.hex(), iv.hex(), pt.hex(), ct.hex())


if __name__ == "__main__":
    main()
