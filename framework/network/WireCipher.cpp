/*
 * Encrypts a body to Base64 text and back, the raw bytes being the IV followed by the ciphertext.
 * Both directions take the AES key from AesKeyOf, so the same shared key gives the same AES key.
 */
#include "framework/network/WireCipher.h"

#include <stdexcept>

#include "framework/network/WirePrimitives.h"
#include "framework/network/detail/AesCbc.h"

namespace QN::Network::Wire
{

std::string AesKeyOf(std::string_view sharedKey)
{
    return Utf8Prefix(sharedKey, 32);
}

std::string EncryptBody(const Bytes& plain, std::string_view sharedKey)
{
    const std::string key = AesKeyOf(sharedKey);
    Bytes iv = detail::GetIVForAES();
    const Bytes cipher = detail::EncryptByAES(plain, key, iv);
    // The IV is extended only after the encryption, which needs it at exactly 16 bytes.
    iv.insert(iv.end(), cipher.begin(), cipher.end());
    return Base64Encode(iv);
}

Bytes DecryptBody(std::string_view base64, std::string_view sharedKey)
{
    const Bytes raw = Base64Decode(base64);
    // Exactly 16 bytes pass here, but DecryptByAES then refuses the empty ciphertext.
    if (raw.size() < 16)
        throw std::invalid_argument("body of " + std::to_string(raw.size()) +
                                    " bytes is shorter than the 16-byte IV");
    const Bytes iv(raw.begin(), raw.begin() + 16);
    const Bytes cipher(raw.begin() + 16, raw.end());
    return detail::DecryptByAES(cipher, AesKeyOf(sharedKey), iv);
}

} // namespace QN::Network::Wire
