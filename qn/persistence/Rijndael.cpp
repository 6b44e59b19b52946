/*
 * Encrypts and decrypts blocks with word tables built at compile time. The constructor checks the
 * sizes, expands the key and derives a second key schedule for decryption, so both directions
 * share the CryptBlock template and differ in tables, keys and shift direction. A block is loaded
 * as big-endian columns, passes through the table rounds and ends in a final round without column
 * mixing. The CBC methods work in place on top of the block calls.
 */
#include "qn/persistence/Rijndael.h"

#include <algorithm>
#include <utility>

#include "qn/persistence/CryptoError.h"

namespace QN
{
namespace
{

// ---- GF(2^8) arithmetic and the tables derived from it -------------------

constexpr std::uint8_t XTime(std::uint8_t a)
{
    // Doubles a field element. When bit 7 is set the shift overflows the byte and the XOR with
    // 0x1b reduces it, so 0x40 becomes 0x80 and 0x80 becomes 0x1b.
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add multiplication with XOR as the addition. For b = 3 both low bits are set, so the
// product is a ^ XTime(a); b = 0 gives 0.
constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b != 0)
    {
        if (b & 1)
            product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

constexpr std::uint8_t RotateLeft8(std::uint8_t x, int n)
{
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

struct ByteTables
{
    std::array<std::uint8_t, 256> sbox{};
    std::array<std::uint8_t, 256> inverseSbox{};
    std::array<std::uint8_t, 32> rcon{};
};

// S-box: multiplicative inverse followed by the affine map; inverses come from
// exp/log tables over the generator 3.
constexpr ByteTables MakeByteTables()
{
    ByteTables t;
    std::array<std::uint8_t, 256> exp{};
    std::array<std::uint8_t, 256> log{};
    std::uint8_t x = 1;
    // The powers of 3 run through all 255 non-zero elements before they repeat, so each of those
    // gets a logarithm. Zero has none, and log[0] must not be used.
    for (int i = 0; i < 255; ++i)
    {
        exp[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = Multiply(x, 3);
    }
    for (int v = 0; v < 256; ++v)
    {
        // Zero has no inverse and is mapped to 0, which makes sbox[0] equal 0x63. The modulus
        // matters for v = 1: log[1] is 0, and index 255 is an entry the loop above never fills.
        std::uint8_t inverse = v == 0 ? 0 : exp[(255 - log[v]) % 255];
        std::uint8_t s =
            static_cast<std::uint8_t>(inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2) ^
                                      RotateLeft8(inverse, 3) ^ RotateLeft8(inverse, 4) ^ 0x63);
        t.sbox[v] = s;
        t.inverseSbox[s] = static_cast<std::uint8_t>(v);
    }
    // Round constants are successive doublings of 1. The longest use, 8 columns with a 4-word key,
    // reads up to index 116 / 4 - 1 = 28, within the 32 entries.
    std::uint8_t r = 1;
    for (auto& c : t.rcon)
    {
        c = r;
        r = XTime(r);
    }
    return t;
}

constexpr ByteTables Bytes = MakeByteTables();

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) |
           std::uint32_t{b3};
}

constexpr std::uint32_t RotateRight32(std::uint32_t w, int n)
{
    // Shifting a 32-bit word by 32 is undefined, and the table builders do pass n = 0 for row 0.
    return n == 0 ? w : (w >> n) | (w << (32 - n));
}

using WordTable = std::array<std::array<std::uint32_t, 256>, 4>;

// Te[r][x]: the column a byte x in row r contributes after SubBytes and
// MixColumns (coefficients 2,1,1,3 rotated by the row).
constexpr WordTable MakeEncryptTables()
{
    WordTable t{};
    for (int x = 0; x < 256; ++x)
    {
        std::uint8_t s = Bytes.sbox[x];
        std::uint32_t w = Word(Multiply(s, 2), s, s, Multiply(s, 3));
        for (int r = 0; r < 4; ++r)
            t[r][x] = RotateRight32(w, 8 * r);
    }
    return t;
}

// Td[r][x]: the same for InvSubBytes and InvMixColumns (14, 9, 13, 11).
constexpr WordTable MakeDecryptTables()
{
    WordTable t{};
    for (int x = 0; x < 256; ++x)
    {
        std::uint8_t s = Bytes.inverseSbox[x];
        std::uint32_t w = Word(Multiply(s, 14), Multiply(s, 9), Multiply(s, 13), Multiply(s, 11));
        for (int r = 0; r < 4; ++r)
            t[r][x] = RotateRight32(w, 8 * r);
    }
    return t;
}

constexpr WordTable Te = MakeEncryptTables();
constexpr WordTable Td = MakeDecryptTables();

constexpr std::uint8_t B0(std::uint32_t w)
{
    return static_cast<std::uint8_t>(w >> 24);
}
constexpr std::uint8_t B1(std::uint32_t w)
{
    return static_cast<std::uint8_t>(w >> 16);
}
constexpr std::uint8_t B2(std::uint32_t w)
{
    return static_cast<std::uint8_t>(w >> 8);
}
constexpr std::uint8_t B3(std::uint32_t w)
{
    return static_cast<std::uint8_t>(w);
}

inline std::uint32_t Load(const std::uint8_t* p)
{
    return Word(p[0], p[1], p[2], p[3]);
}

inline void Store(std::uint32_t w, std::uint8_t* p)
{
    p[0] = B0(w);
    p[1] = B1(w);
    p[2] = B2(w);
    p[3] = B3(w);
}

constexpr std::uint32_t SubWord(std::uint32_t w)
{
    return Word(Bytes.sbox[B0(w)], Bytes.sbox[B1(w)], Bytes.sbox[B2(w)], Bytes.sbox[B3(w)]);
}

// ShiftRows offsets of rows 1, 2 and 3 for a block of NB columns.
template <int NB> struct Shift
{
    static constexpr int C1 = 1;
    static constexpr int C2 = NB == 8 ? 3 : 2;
    static constexpr int C3 = NB == 8 ? 4 : 3;
};

// One full round over NB columns, unrolled at compile time: column j takes
// row r from column j + C_r (encryption) or j - C_r (decryption).
template <int NB, bool Inverse, std::size_t... J>
inline void Round(const WordTable& table, const std::uint32_t* s, std::uint32_t* t, const std::uint32_t* rk,
                  std::index_sequence<J...>)
{
    using S = Shift<NB>;
    // Adding NB - C instead of subtracting C keeps the index from going negative. With NB = 4, row
    // 3 shifts by 3 when encrypting and by 4 - 3 = 1 when decrypting. s and t must be different
    // arrays, since later columns still read earlier columns of s.
    constexpr int D1 = Inverse ? NB - S::C1 : S::C1;
    constexpr int D2 = Inverse ? NB - S::C2 : S::C2;
    constexpr int D3 = Inverse ? NB - S::C3 : S::C3;
    ((t[J] = table[0][B0(s[J])] ^ table[1][B1(s[(J + D1) % NB])] ^ table[2][B2(s[(J + D2) % NB])] ^
             table[3][B3(s[(J + D3) % NB])] ^ rk[J]),
     ...);
}

// Plain byte boxes replace the word tables because the last round has no MixColumns step. Writing
// to out is fine even when it is the input buffer, as the whole block has already been loaded into
// the state.
template <int NB, bool Inverse, std::size_t... J>
inline void FinalRound(const std::array<std::uint8_t, 256>& box, const std::uint32_t* s,
                       const std::uint32_t* rk, std::uint8_t* out, std::index_sequence<J...>)
{
    using S = Shift<NB>;
    constexpr int D1 = Inverse ? NB - S::C1 : S::C1;
    constexpr int D2 = Inverse ? NB - S::C2 : S::C2;
    constexpr int D3 = Inverse ? NB - S::C3 : S::C3;
    (Store(Word(box[B0(s[J])], box[B1(s[(J + D1) % NB])], box[B2(s[(J + D2) % NB])],
                box[B3(s[(J + D3) % NB])]) ^
               rk[J],
           out + 4 * J),
     ...);
}

template <int NB, bool Inverse>
void CryptBlock(const std::uint32_t* rk, int nr, const std::uint8_t* in, std::uint8_t* out)
{
    constexpr auto columns = std::make_index_sequence<NB>{};
    const WordTable& table = Inverse ? Td : Te;
    std::uint32_t s[NB];
    std::uint32_t t[NB];
    for (int j = 0; j < NB; ++j)
        s[j] = Load(in + 4 * j) ^ rk[j];
    // Rounds in pairs so the state alternates between s and t without copies;
    // Nr is always even (10, 12 or 14).
    for (int round = 1; round + 1 < nr; round += 2)
    {
        Round<NB, Inverse>(table, s, t, rk + round * NB, columns);
        Round<NB, Inverse>(table, t, s, rk + (round + 1) * NB, columns);
    }
    // With nr = 10 the loop has done rounds 1 to 8 and left the state in s, so round 9 writes t
    // and the final round reads t with the keys of round 10.
    Round<NB, Inverse>(table, s, t, rk + (nr - 1) * NB, columns);
    FinalRound<NB, Inverse>(Inverse ? Bytes.inverseSbox : Bytes.sbox, t, rk + nr * NB, out, columns);
}

// CryptBlock for the cipher's block width in columns (4, 6 or 8).
template <bool Inverse>
void CryptBlockOfWidth(int nb, const std::uint32_t* rk, int nr, const std::uint8_t* in, std::uint8_t* out)
{
    switch (nb)
    {
    case 4:
        CryptBlock<4, Inverse>(rk, nr, in, out);
        break;
    case 6:
        CryptBlock<6, Inverse>(rk, nr, in, out);
        break;
    default:
        CryptBlock<8, Inverse>(rk, nr, in, out);
        break;
    }
}

} // namespace

Rijndael::Rijndael(std::span<const std::uint8_t> key, int blockBits)
{
    // Both checks come before the key expansion because the key arrays have a fixed size. The
    // largest case, nb = 8, gives nr = 14 and 8 * 15 = 120 words, which fills them exactly.
    CryptoCheck::KeyBytes(key.size());
    CryptoCheck::BlockBits(blockBits, "Rijndael", false);
    nk = static_cast<int>(key.size() / 4);
    nb = blockBits / 32;
    nr = (nb > nk ? nb : nk) + 6;

    // Key expansion: w[i] = w[i-Nk] ^ f(w[i-1]) over Nb*(Nr+1) words.
    const int total = nb * (nr + 1);
    for (int i = 0; i < nk; ++i)
        encryptKeys[i] = Load(key.data() + 4 * i);
    for (int i = nk; i < total; ++i)
    {
        // At each multiple of nk the previous word is rotated left by one byte, substituted and
        // combined with a round constant. 8-word keys get one more substitution halfway, where i %
        // 8 is 4.
        std::uint32_t temp = encryptKeys[i - 1];
        if (i % nk == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (std::uint32_t{Bytes.rcon[i / nk - 1]} << 24);
        else if (nk > 6 && i % nk == 4)
            temp = SubWord(temp);
        encryptKeys[i] = encryptKeys[i - nk] ^ temp;
    }

    // Equivalent inverse cipher: round keys in reverse order, the inner ones
    // passed through InvMixColumns.
    for (int round = 0; round <= nr; ++round)
    {
        const std::uint32_t* from = encryptKeys.data() + (nr - round) * nb;
        std::uint32_t* to = decryptKeys.data() + round * nb;
        for (int j = 0; j < nb; ++j)
        {
            std::uint32_t w = from[j];
            // The initial XOR and the final round involve no column mixing, so their keys are
            // copied as they are. For the others, sbox cancels the inverse S-box built into Td,
            // which leaves just InvMixColumns.
            if (round == 0 || round == nr)
                to[j] = w;
            else
                to[j] = Td[0][Bytes.sbox[B0(w)]] ^ Td[1][Bytes.sbox[B1(w)]] ^ Td[2][Bytes.sbox[B2(w)]] ^
                        Td[3][Bytes.sbox[B3(w)]];
        }
    }
}

void Rijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    CryptBlockOfWidth<false>(nb, encryptKeys.data(), nr, in, out);
}

void Rijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    CryptBlockOfWidth<true>(nb, decryptKeys.data(), nr, in, out);
}

void Rijndael::EncryptCbc(std::span<std::uint8_t> data, std::span<std::uint8_t> iv) const
{
    const std::size_t block = static_cast<std::size_t>(BlockBytes());
    CryptoCheck::IVLength(iv.size(), block);
    CryptoCheck::WholeBlocks(data.size(), block);
    // chain starts at the IV and then points at the ciphertext block just written inside data, so
    // no block is copied until the loop ends.
    std::uint8_t* chain = iv.data();
    for (std::size_t offset = 0; offset < data.size(); offset += block)
    {
        std::uint8_t* p = data.data() + offset;
        for (std::size_t i = 0; i < block; ++i)
            p[i] ^= chain[i];
        EncryptBlock(p, p);
        chain = p;
    }
    // With empty data chain still points at iv itself, and the vector stays unchanged.
    if (!data.empty())
        std::copy(chain, chain + block, iv.data());
}

void Rijndael::DecryptCbc(std::span<std::uint8_t> data, std::span<std::uint8_t> iv) const
{
    const std::size_t block = static_cast<std::size_t>(BlockBytes());
    CryptoCheck::IVLength(iv.size(), block);
    CryptoCheck::WholeBlocks(data.size(), block);
    std::uint8_t previous[MaxBlockBytes];
    std::uint8_t current[MaxBlockBytes];
    std::copy(iv.begin(), iv.end(), previous);
    for (std::size_t offset = 0; offset < data.size(); offset += block)
    {
        std::uint8_t* p = data.data() + offset;
        // DecryptBlock overwrites the ciphertext in place, yet the next block needs it for its
        // XOR, so it is saved first.
        std::copy(p, p + block, current);
        DecryptBlock(p, p);
        for (std::size_t i = 0; i < block; ++i)
            p[i] ^= previous[i];
        std::copy(current, current + block, previous);
    }
    std::copy(previous, previous + block, iv.data());
}

} // namespace QN
