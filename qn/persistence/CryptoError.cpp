/*
 * Size checks run before any cipher work: each returns silently when its argument is accepted and
 * otherwise throws a CryptoError whose kind tells the cases apart and whose message quotes the
 * refused size.
 */
#include "qn/persistence/CryptoError.h"

namespace QN::CryptoCheck
{

// Counts bytes, not characters, so a key text with accented letters reaches 16 with fewer than 16
// characters.
void KeyBytes(std::size_t bytes)
{
    if (bytes != 16 && bytes != 24 && bytes != 32)
        throw CryptoError(CryptoError::Kind::InvalidKeySize,
                          "Specified key is not a valid size for this algorithm: the key is " +
                              std::to_string(bytes) + " bytes in UTF-8, it must be 16, 24 or 32 bytes");
}

// With only128 set, 192 and 256 are refused too; family only names the cipher in the message.
void BlockBits(int bits, const char* family, bool only128)
{
    bool valid = only128 ? bits == 128 : (bits == 128 || bits == 192 || bits == 256);
    if (!valid)
        throw CryptoError(CryptoError::Kind::InvalidBlockSize,
                          "Specified block size is not valid for " + std::string(family) + ": " +
                              std::to_string(bits) + " bits (" + (only128 ? "only 128" : "128, 192 or 256") +
                              " accepted)");
}

void IVLength(std::size_t ivBytes, std::size_t blockBytes)
{
    if (ivBytes != blockBytes)
        throw CryptoError(CryptoError::Kind::InvalidIV,
                          "Specified initialization vector (IV) does not match the block size: it is " +
                              std::to_string(ivBytes) + " bytes, the block is " + std::to_string(blockBytes) +
                              " bytes");
}

// Zero bytes pass as zero blocks. The block size must not be zero, so callers validate it with
// BlockBits first.
void WholeBlocks(std::size_t dataBytes, std::size_t blockBytes)
{
    if (dataBytes % blockBytes != 0)
        throw CryptoError(CryptoError::Kind::PartialBlock,
                          "The input data is not a complete block: " + std::to_string(dataBytes) +
                              " bytes is not a multiple of the " + std::to_string(blockBytes) +
                              "-byte block");
}

} // namespace QN::CryptoCheck
