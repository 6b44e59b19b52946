/*
 * Encrypts and decrypts with AES in CBC mode through OpenSSL, where the key length picks the
 * variant. Both directions go through Init, which checks the key and IV sizes and returns a
 * context that frees itself, also when a later step throws. Encryption adds padding, while
 * decryption gives back a buffer as long as the ciphertext, so a round trip returns more bytes
 * than went in.
 */
#include "framework/network/detail/AesCbc.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace QN::Network::detail
{

namespace
{
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const EVP_CIPHER* CipherForKey(std::size_t keyBytes)
{
    switch (keyBytes)
    {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        throw std::invalid_argument("AES: key of " + std::to_string(keyBytes) +
                                    " bytes is not a valid size (16, 24 or 32)");
    }
}

CipherCtx Init(std::string_view key, const Bytes& iv, bool encrypt)
{
    const EVP_CIPHER* cipher = CipherForKey(key.size());
    // OpenSSL gets the IV as a bare pointer and reads 16 bytes, so a shorter one would be read
    // past its end.
    if (iv.size() != 16)
        throw std::invalid_argument("AES: IV of " + std::to_string(iv.size()) + " bytes, 16 are needed");
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          iv.data(), encrypt ? 1 : 0) != 1)
        throw std::runtime_error("AES: cipher could not be initialised");
    return ctx;
}
} // namespace

Bytes GetIVForAES()
{
    Bytes iv(16);
    if (RAND_bytes(iv.data(), static_cast<int>(iv.size())) != 1)
        throw std::runtime_error("AES: random generator failed");
    return iv;
}

Bytes EncryptByAES(const Bytes& plain, std::string_view key, const Bytes& iv)
{
    CipherCtx ctx = Init(key, iv, true);
    // Padding adds 1 to 16 bytes: 20 plain bytes become 32, and 16 become 32 as well, which is the
    // most extra room needed.
    Bytes out(plain.size() + 16);
    int written = 0;
    int final = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, plain.data(), static_cast<int>(plain.size())) !=
            1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final) != 1)
        throw std::runtime_error("AES: encryption failed");
    out.resize(static_cast<std::size_t>(written + final));
    return out;
}

Bytes DecryptByAES(const Bytes& cipher, std::string_view key, const Bytes& iv)
{
    if (cipher.empty() || cipher.size() % 16 != 0)
        throw std::invalid_argument("AES: ciphertext of " + std::to_string(cipher.size()) +
                                    " bytes is not a whole number of blocks");
    CipherCtx ctx = Init(key, iv, false);
    Bytes out(cipher.size() + 16, 0);
    int written = 0;
    int final = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, cipher.data(), static_cast<int>(cipher.size())) !=
            1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final) != 1)
        throw std::runtime_error("AES: decryption failed (padding is invalid)");
    const std::size_t plainLength = static_cast<std::size_t>(written + final);
    // The padding is replaced by zeros and not cut off: 20 plain bytes come back as 32, the last
    // 12 of them zero. The size therefore doesn't tell callers the real length.
    out.resize(cipher.size());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(plainLength), out.end(), 0);
    return out;
}

} // namespace QN::Network::detail
