#pragma once
// Symmetric-cipher utility: Rijndael/AES in CBC mode with a text key.
//
// Three families: Rijndael with zero padding (Encrypt/Decrypt/GetIV, used by
// the save records), AES with PKCS#7 padding (…ByAES, used by the network
// client) and the password family in EncrypterExtension. Every call builds
// and discards its own cipher state, so calls are independent and may run on
// any thread. Refused arguments and failed decryptions throw CryptoError.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qn/persistence/CryptoError.h"

namespace QN
{

using ByteArray = std::vector<std::uint8_t>;

class Encrypter
{
public:
    // In bits.
    static constexpr int DefaultKeySize = 256;
    static constexpr int DefaultBlockSize = 256;
    static constexpr int DefaultBlockSizeForAES = 128;

    // Rijndael-CBC with zero padding. The key is the UTF-8 bytes of `prmKey`
    // (16, 24 or 32 bytes). Without `prmIV` a random vector is used that the
    // caller never learns. Texts are UTF-8; ciphertext texts are Base64.
    static std::string Encrypt(const std::string& prmTextToEncrypt, const std::string& prmKey,
                               const std::optional<ByteArray>& prmIV = std::nullopt,
                               int defaultBlockSize = DefaultBlockSize);
    static ByteArray Encrypt(std::span<const std::uint8_t> toEncrypt, const std::string& prmKey,
                             const std::optional<ByteArray>& prmIV = std::nullopt,
                             int defaultBlockSize = DefaultBlockSize);
    // The result is as long as the ciphertext: plaintext plus its zero padding.
    static std::string Decrypt(const std::string& prmTextToDecrypt, const std::string& prmKey,
                               const std::optional<ByteArray>& prmIV = std::nullopt,
                               int defaultBlockSize = DefaultBlockSize);
    static ByteArray Decrypt(std::span<const std::uint8_t> toDecrypt, const std::string& prmKey,
                             const std::optional<ByteArray>& prmIV = std::nullopt,
                             int defaultBlockSize = DefaultBlockSize);
    // defaultBlockSize / 8 bytes from the system's cryptographically strong generator.
    static ByteArray GetIV(int defaultBlockSize = DefaultBlockSize);

    // AES-CBC with PKCS#7 padding (128-bit blocks only).
    static ByteArray EncryptByAES(std::span<const std::uint8_t> toEncrypt, const std::string& prmKey,
                                  const ByteArray& prmIV, int defaultBlockSize = DefaultBlockSizeForAES);
    // The result is as long as the ciphertext: plaintext, then zero bytes where
    // the padding was. Invalid padding throws CryptoError (Kind::BadPadding).
    static ByteArray DecryptByAES(std::span<const std::uint8_t> toDecrypt, const std::string& prmKey,
                                  const ByteArray& prmIV, int defaultBlockSize = DefaultBlockSizeForAES);
    static ByteArray GetIVForAES(int defaultBlockSize = DefaultBlockSizeForAES);
};

// Rijndael with zero padding under a key and IV derived from a password by
// PBKDF2-HMAC-SHA1 (1000 iterations; key bytes first, then the IV bytes, from
// one output stream). The salt must be at least 8 bytes in UTF-8.
class EncrypterExtension
{
public:
    static constexpr int Iterations = 1000;
    static constexpr std::size_t MinimumSaltBytes = 8;

    static std::string EncryptByPassword(const std::string& password, const std::string& salt,
                                         const std::string& prmToEncrypt, int keySize = 256,
                                         int blockSize = 256);
    static ByteArray EncryptByPassword(const std::string& password, const std::string& salt,
                                       std::span<const std::uint8_t> toEncrypt, int keySize = 256,
                                       int blockSize = 256);
    static std::string DecryptByPassword(const std::string& password, const std::string& salt,
                                         const std::string& prmToDecrypt, int keySize = 256,
                                         int blockSize = 256);
    static ByteArray DecryptByPassword(const std::string& password, const std::string& salt,
                                       std::span<const std::uint8_t> toDecrypt, int keySize = 256,
                                       int blockSize = 256);
};

} // namespace QN
