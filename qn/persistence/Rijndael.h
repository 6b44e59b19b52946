#pragma once
// The Rijndael block cipher for 128-, 192- and 256-bit blocks and keys.
//
// AES is Rijndael with 128-bit blocks; the save records and the password
// family also use the larger blocks, which no system library offers. The
// implementation is table-driven (combined SubBytes/ShiftRows/MixColumns
// tables generated at compile time from the field arithmetic) and keeps no
// state beyond the expanded key.
#include <array>
#include <cstdint>
#include <span>

namespace QN
{

class Rijndael
{
public:
    static constexpr int MaxBlockBytes = 32;

    // `key` must be 16, 24 or 32 bytes, `blockBits` 128, 192 or 256; anything
    // else throws CryptoError.
    Rijndael(std::span<const std::uint8_t> key, int blockBits);

    int BlockBytes() const { return nb * 4; }
    int KeyBytes() const { return nk * 4; }
    int Rounds() const { return nr; }

    // One block of BlockBytes() bytes; `in` and `out` may be the same buffer.
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    // CBC over whole blocks; `data.size()` must be a multiple of BlockBytes()
    // and `iv` one block long. `iv` is updated to the chaining value so that a
    // long message may be processed in pieces.
    void EncryptCbc(std::span<std::uint8_t> data, std::span<std::uint8_t> iv) const;
    void DecryptCbc(std::span<std::uint8_t> data, std::span<std::uint8_t> iv) const;

private:
    int nb; // block length in 32-bit columns
    int nk; // key length in 32-bit words
    int nr; // rounds
    // (14 + 1) rounds of at most 8 columns.
    std::array<std::uint32_t, 120> encryptKeys{};
    std::array<std::uint32_t, 120> decryptKeys{};
};

} // namespace QN
