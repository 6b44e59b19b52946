/*
 * Encrypts and decrypts message bodies as Base64 text that carries its own IV in front. Both
 * directions take the key through AesKeyOf, so they agree on which part of the shared key is used.
 */
#include "qn/network/WireCipher.h"

#include <stdexcept>

#include "qn/network/WirePrimitives.h"
#include "qn/persistence/Base64.h"
#include "qn/persistence/Encrypter.h"

namespace QN::Network::Wire
{

std::string AesKeyOf(std::string_view sharedKey)
{
    return Utf8Prefix(sharedKey, 32);
}

std::string EncryptBody(const Bytes& plain, std::string_view sharedKey)
{
    const std::string key = AesKeyOf(sharedKey);
    Bytes iv = Encrypter::GetIVForAES(Encrypter::DefaultBlockSizeForAES);
    // Encryption must finish before the next step, which appends the ciphertext to iv itself. With
    // PKCS#7, 20 plain bytes become 32 of ciphertext, 48 with the IV and 64 Base64 characters.
    const Bytes cipher = Encrypter::EncryptByAES(plain, key, iv, Encrypter::DefaultBlockSizeForAES);
    iv.insert(iv.end(), cipher.begin(), cipher.end());
    return QN::Base64::Encode(iv);
}

Bytes DecryptBody(std::string_view base64, std::string_view sharedKey)
{
    const Bytes raw = QN::Base64::Decode(base64);
    if (raw.size() < 16)
        throw std::invalid_argument("body of " + std::to_string(raw.size()) +
                                    " bytes is shorter than the 16-byte IV");
    const Bytes iv(raw.begin(), raw.begin() + 16);
    // A view into raw, which therefore has to outlive the decryption call. It is empty when raw
    // holds only the IV.
    const std::span<const std::uint8_t> cipher(raw.data() + 16, raw.size() - 16);
    return Encrypter::DecryptByAES(cipher, AesKeyOf(sharedKey), iv, Encrypter::DefaultBlockSizeForAES);
}

} // namespace QN::Network::Wire
