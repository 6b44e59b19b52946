#pragma once
// The error the cipher utility raises to its callers, and the argument checks
// that raise it with a message naming the problem.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace QN
{

class CryptoError : public std::runtime_error
{
public:
    enum class Kind
    {
        InvalidKeySize = 0,
        InvalidBlockSize = 1,
        InvalidIV = 2,
        PartialBlock = 3,
        BadPadding = 4,
        ShortSalt = 5,
        BadBase64 = 6,
        Library = 7,
    };

    CryptoError(Kind kind, const std::string& message)
        : std::runtime_error(message)
        , kind(kind)
    {
    }

    Kind ErrorKind() const { return kind; }

private:
    Kind kind;
};

namespace CryptoCheck
{
// Each throws CryptoError when its argument is refused.
void KeyBytes(std::size_t bytes);
void BlockBits(int bits, const char* family, bool only128);
void IVLength(std::size_t ivBytes, std::size_t blockBytes);
void WholeBlocks(std::size_t dataBytes, std::size_t blockBytes);
} // namespace CryptoCheck

} // namespace QN
