/*
 * Encrypts and decrypts in CBC mode along two paths. The general one takes 128, 192 or 256-bit
 * blocks and fills the last block with zeros; the AES one takes 128-bit blocks and uses PKCS#7
 * padding. Text overloads wrap the byte overloads, carrying ciphertext as Base64, and the password
 * functions derive a key and IV before joining the general path. Sizes are checked before the
 * cipher runs, because the inner helpers rely on them. The cipher handles are the one state shared
 * between calls.
 */
#include "qn/persistence/Encrypter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "qn/persistence/Base64.h"
#include "qn/persistence/Rijndael.h"

namespace QN
{
namespace
{

using Bytes = std::span<const std::uint8_t>;

// Views the string's own bytes without copying, so the string must outlive the view. No hashing or
// stretching happens: the text length is the key length.
Bytes KeyBytesOf(const std::string& key)
{
    return Bytes(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}

Bytes BytesOf(const std::string& text)
{
    return KeyBytesOf(text);
}

// Copies by length, so zero bytes inside or at the end of the data stay in the string.
std::string TextOf(const ByteArray& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

[[noreturn]] void LibraryFailure(const char* step)
{
    // Takes the oldest entry of the thread's OpenSSL error queue, normally the root cause. The
    // rest is cleared below so that a later failure can't report it.
    unsigned long code = ERR_get_error();
    char reason[256] = "no detail";
    if (code != 0)
        ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw CryptoError(CryptoError::Kind::Library, std::string("OpenSSL failed in ") + step + ": " + reason);
}

ByteArray RandomBytes(std::size_t count)
{
    ByteArray bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        LibraryFailure("RAND_bytes");
    return bytes;
}

// The AES-CBC implementations, fetched from the provider once per process:
// the EVP_aes_*_cbc() handles make every init look the algorithm up again
// under the provider's lock. Fetched ciphers are immutable and may be shared
// between threads; they stay for the life of the process.
struct AesCbcCiphers
{
    const EVP_CIPHER* aes128;
    const EVP_CIPHER* aes192;
    const EVP_CIPHER* aes256;
};

// Falls back to the built-in handle when the provider can't supply the algorithm, so the result is
// null only if the fallback is.
const EVP_CIPHER* Fetched(const char* name, const EVP_CIPHER* fallback)
{
    const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (cipher == nullptr)
    {
        // The failed fetch left entries in the error queue; without this, LibraryFailure would
        // later report them for an unrelated step.
        ERR_clear_error();
        return fallback;
    }
    return cipher;
}

const EVP_CIPHER* AesCbcFor(std::size_t keyBytes)
{
    // Initialized on the first call, once even when threads race for it.
    static const AesCbcCiphers ciphers{Fetched("AES-128-CBC", EVP_aes_128_cbc()),
                                       Fetched("AES-192-CBC", EVP_aes_192_cbc()),
                                       Fetched("AES-256-CBC", EVP_aes_256_cbc())};
    switch (keyBytes)
    {
    case 16:
        return ciphers.aes128;
    case 24:
        return ciphers.aes192;
    // Stands for 32 bytes. The key size must have been checked by now, since EVP would read 32
    // bytes from a shorter key.
    default:
        return ciphers.aes256;
    }
}

// Frees the context on every way out of AesPass, including the throws.
struct ContextDeleter
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// One AES-CBC pass through EVP. With `padding` PKCS#7 is added or checked and
// removed; the number of bytes written to `out` is returned.
std::size_t AesPass(bool encrypt, Bytes in, Bytes key, Bytes iv, bool padding, std::uint8_t* out)
{
    Context ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        LibraryFailure("EVP_CIPHER_CTX_new");
    if (EVP_CipherInit_ex(ctx.get(), AesCbcFor(key.size()), nullptr, key.data(), iv.data(),
                          encrypt ? 1 : 0) != 1)
        LibraryFailure("EVP_CipherInit_ex");
    // PKCS#7 is EVP's default; setting it costs a parameter round trip per call.
    if (!padding)
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // Update and Final each report their own byte count. Final continues where Update stopped, and
    // the sum is the output length.
    int written = 0;
    // Empty input skips Update, as its pointer may be null; when encrypting with padding, Final
    // still writes one full padding block.
    if (!in.empty() &&
        EVP_CipherUpdate(ctx.get(), out, &written, in.data(), static_cast<int>(in.size())) != 1)
        LibraryFailure("EVP_CipherUpdate");
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out + written, &last) != 1)
    {
        // Only a padded decryption can fail here because of its data, so it gets its own kind;
        // other failures are reported as the library's.
        if (!encrypt && padding)
        {
            ERR_clear_error();
            throw CryptoError(
                CryptoError::Kind::BadPadding,
                "Padding is invalid and cannot be removed (wrong key, wrong IV or damaged data)");
        }
        LibraryFailure("EVP_CipherFinal_ex");
    }
    return static_cast<std::size_t>(written) + static_cast<std::size_t>(last);
}

// The IV to use: the caller's, checked against the block, or a random one.
ByteArray ChosenIV(const std::optional<ByteArray>& prmIV, std::size_t blockBytes)
{
    // A missing IV is replaced by one random block; a given one must be exactly one block long.
    if (!prmIV)
        return RandomBytes(blockBytes);
    CryptoCheck::IVLength(prmIV->size(), blockBytes);
    return *prmIV;
}

// Rijndael-CBC without padding over whole blocks; 128-bit blocks go through
// OpenSSL's AES, the larger ones through our own block cipher.
void RijndaelCbc(bool encrypt, Bytes key, ByteArray iv, int blockBits, std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    if (blockBits == 128)
    {
        // Input and output are the same buffer, which EVP allows when they coincide exactly.
        // Padding is off, so the size stays the same and must be whole blocks.
        AesPass(encrypt, Bytes(data, size), key, iv, false, data);
        return;
    }
    Rijndael cipher(key, blockBits);
    if (encrypt)
        cipher.EncryptCbc(std::span(data, size), iv);
    else
        cipher.DecryptCbc(std::span(data, size), iv);
}

// The block size is checked first because the IV length and the rounding below depend on it.
ByteArray ZeroPaddedEncrypt(Bytes toEncrypt, Bytes key, const std::optional<ByteArray>& prmIV, int blockBits)
{
    CryptoCheck::BlockBits(blockBits, "Rijndael", false);
    CryptoCheck::KeyBytes(key.size());
    const std::size_t block = static_cast<std::size_t>(blockBits / 8);
    ByteArray iv = ChosenIV(prmIV, block);
    // Rounds up to whole blocks, and the new array's zeros become the padding. 20 bytes take 32
    // with 128-bit blocks and 24 with 192-bit ones; an exact multiple gains nothing, and empty
    // input stays empty.
    ByteArray out((toEncrypt.size() + block - 1) / block * block);
    std::copy(toEncrypt.begin(), toEncrypt.end(), out.begin());
    RijndaelCbc(true, key, std::move(iv), blockBits, out.data(), out.size());
    return out;
}

// Returns as many bytes as it was given. The padding zeros are kept, since nothing in the data
// tells them from zeros of the plaintext: 20 bytes encrypted with 128-bit blocks come back as 32.
ByteArray ZeroPaddedDecrypt(Bytes toDecrypt, Bytes key, const std::optional<ByteArray>& prmIV, int blockBits)
{
    CryptoCheck::BlockBits(blockBits, "Rijndael", false);
    CryptoCheck::KeyBytes(key.size());
    const std::size_t block = static_cast<std::size_t>(blockBits / 8);
    ByteArray iv = ChosenIV(prmIV, block);
    CryptoCheck::WholeBlocks(toDecrypt.size(), block);
    // Works on a copy because the cipher runs in place and the caller's bytes are read-only.
    ByteArray out(toDecrypt.begin(), toDecrypt.end());
    RijndaelCbc(false, key, std::move(iv), blockBits, out.data(), out.size());
    return out;
}

// The IV length is a fixed 16 because the first check lets only 128-bit blocks through.
void CheckAes(Bytes key, const ByteArray& iv, int blockBits)
{
    CryptoCheck::BlockBits(blockBits, "AES", true);
    CryptoCheck::KeyBytes(key.size());
    CryptoCheck::IVLength(iv.size(), 16);
}

// The key and IV derived from a password.
struct PasswordKey
{
    ByteArray key;
    ByteArray iv;
};

// PBKDF2-HMAC-SHA1 output: key bytes, then IV bytes.
PasswordKey DerivePasswordKey(const std::string& password, const std::string& salt, int keySize,
                              int blockSize)
{
    // The limit counts bytes, so a short salt of multi-byte characters can still pass.
    if (salt.size() < EncrypterExtension::MinimumSaltBytes)
        throw CryptoError(CryptoError::Kind::ShortSalt, "Salt is not at least eight bytes: it is " +
                                                            std::to_string(salt.size()) + " bytes in UTF-8");
    if (keySize != 128 && keySize != 192 && keySize != 256)
        throw CryptoError(CryptoError::Kind::InvalidKeySize,
                          "Specified key size is not valid for Rijndael: " + std::to_string(keySize) +
                              " bits (128, 192 or 256 accepted)");
    CryptoCheck::BlockBits(blockSize, "Rijndael", false);
    // One derivation yields both parts: a 256-bit key with 128-bit blocks takes 48 bytes, 32 for
    // the key and 16 for the IV. Changing the key size therefore moves the IV as well.
    ByteArray material(static_cast<std::size_t>(keySize / 8 + blockSize / 8));
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()),
                               static_cast<int>(salt.size()), EncrypterExtension::Iterations,
                               static_cast<int>(material.size()), material.data()) != 1)
        LibraryFailure("PKCS5_PBKDF2_HMAC_SHA1");
    const auto keyBytes = static_cast<std::ptrdiff_t>(keySize / 8);
    return {ByteArray(material.begin(), material.begin() + keyBytes),
            ByteArray(material.begin() + keyBytes, material.end())};
}

} // namespace

std::string Encrypter::Encrypt(const std::string& prmTextToEncrypt, const std::string& prmKey,
                               const std::optional<ByteArray>& prmIV, int defaultBlockSize)
{
    return Base64::Encode(Encrypt(BytesOf(prmTextToEncrypt), prmKey, prmIV, defaultBlockSize));
}

ByteArray Encrypter::Encrypt(std::span<const std::uint8_t> toEncrypt, const std::string& prmKey,
                             const std::optional<ByteArray>& prmIV, int defaultBlockSize)
{
    return ZeroPaddedEncrypt(toEncrypt, KeyBytesOf(prmKey), prmIV, defaultBlockSize);
}

// Base64 is decoded first, so malformed text is reported before a bad key, IV or block size. The
// returned text keeps the padding zeros.
std::string Encrypter::Decrypt(const std::string& prmTextToDecrypt, const std::string& prmKey,
                               const std::optional<ByteArray>& prmIV, int defaultBlockSize)
{
    ByteArray cipherText = Base64::Decode(prmTextToDecrypt);
    return TextOf(Decrypt(cipherText, prmKey, prmIV, defaultBlockSize));
}

ByteArray Encrypter::Decrypt(std::span<const std::uint8_t> toDecrypt, const std::string& prmKey,
                             const std::optional<ByteArray>& prmIV, int defaultBlockSize)
{
    return ZeroPaddedDecrypt(toDecrypt, KeyBytesOf(prmKey), prmIV, defaultBlockSize);
}

ByteArray Encrypter::GetIV(int defaultBlockSize)
{
    CryptoCheck::BlockBits(defaultBlockSize, "Rijndael", false);
    return RandomBytes(static_cast<std::size_t>(defaultBlockSize / 8));
}

ByteArray Encrypter::EncryptByAES(std::span<const std::uint8_t> toEncrypt, const std::string& prmKey,
                                  const ByteArray& prmIV, int defaultBlockSize)
{
    Bytes key = KeyBytesOf(prmKey);
    CheckAes(key, prmIV, defaultBlockSize);
    // PKCS#7 adds 1 to 16 bytes, so a full block is added even to an exact multiple: 20 bytes need
    // 32, 16 need 32 and none need 16.
    ByteArray out(toEncrypt.size() / 16 * 16 + 16);
    std::size_t written = AesPass(true, toEncrypt, key, prmIV, true, out.data());
    out.resize(written);
    return out;
}

// The result is as long as the ciphertext, not the plaintext: the text comes first and zeros take
// the place of the padding.
ByteArray Encrypter::DecryptByAES(std::span<const std::uint8_t> toDecrypt, const std::string& prmKey,
                                  const ByteArray& prmIV, int defaultBlockSize)
{
    Bytes key = KeyBytesOf(prmKey);
    CheckAes(key, prmIV, defaultBlockSize);
    CryptoCheck::WholeBlocks(toDecrypt.size(), 16);
    // Zero bytes pass the whole-block check, so the empty case needs its own refusal.
    if (toDecrypt.empty())
        throw CryptoError(CryptoError::Kind::BadPadding,
                          "Padding is invalid and cannot be removed: the ciphertext is empty, a PKCS#7 "
                          "ciphertext holds at least one block");
    // EVP may need one spare block while it holds back the padding block.
    ByteArray out(toDecrypt.size() + 16);
    std::size_t written = AesPass(false, toDecrypt, key, prmIV, true, out.data());
    // Drops the spare block, then clears everything behind the plaintext. A 20-byte text arrives
    // as 32 bytes, so written is 20 and the last 12 become zero.
    out.resize(toDecrypt.size());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), std::uint8_t{0});
    return out;
}

ByteArray Encrypter::GetIVForAES(int defaultBlockSize)
{
    CryptoCheck::BlockBits(defaultBlockSize, "AES", true);
    return RandomBytes(static_cast<std::size_t>(defaultBlockSize / 8));
}

std::string EncrypterExtension::EncryptByPassword(const std::string& password, const std::string& salt,
                                                  const std::string& prmToEncrypt, int keySize, int blockSize)
{
    return Base64::Encode(EncryptByPassword(password, salt, BytesOf(prmToEncrypt), keySize, blockSize));
}

// The derived IV is always one block long, so it passes the IV check and no random one is drawn.
// Decryption can rebuild it from the password and salt.
ByteArray EncrypterExtension::EncryptByPassword(const std::string& password, const std::string& salt,
                                                std::span<const std::uint8_t> toEncrypt, int keySize,
                                                int blockSize)
{
    const PasswordKey derived = DerivePasswordKey(password, salt, keySize, blockSize);
    return ZeroPaddedEncrypt(toEncrypt, derived.key, derived.iv, blockSize);
}

std::string EncrypterExtension::DecryptByPassword(const std::string& password, const std::string& salt,
                                                  const std::string& prmToDecrypt, int keySize, int blockSize)
{
    ByteArray cipherText = Base64::Decode(prmToDecrypt);
    return TextOf(DecryptByPassword(password, salt, cipherText, keySize, blockSize));
}

// Password, salt, key size and block size must all match those used for encryption, because each
// affects the derived key or IV.
ByteArray EncrypterExtension::DecryptByPassword(const std::string& password, const std::string& salt,
                                                std::span<const std::uint8_t> toDecrypt, int keySize,
                                                int blockSize)
{
    const PasswordKey derived = DerivePasswordKey(password, salt, keySize, blockSize);
    return ZeroPaddedDecrypt(toDecrypt, derived.key, derived.iv, blockSize);
}

} // namespace QN
