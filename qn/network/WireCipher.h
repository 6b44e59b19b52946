#pragma once
// The cipher layer of message bodies, shared by requests and responses:
// Base64(IV ‖ AES-256-CBC-PKCS#7(plain)) with the first 32 characters of the
// shared key as the AES key and a fresh 16-byte IV.
#include <string>
#include <string_view>

#include "qn/network/Bytes.h"

namespace QN::Network::Wire
{

// Throws std::exception on a key of fewer than 32 characters or a cipher error.
std::string EncryptBody(const Bytes& plain, std::string_view sharedKey);
// Inverse of EncryptBody; the result is as long as the ciphertext, the padding
// bytes zeroed. Throws on text that is not Base64, fewer than 16 bytes, a short
// key or a ciphertext or padding the cipher refuses.
Bytes DecryptBody(std::string_view base64, std::string_view sharedKey);

// The AES key text: the first 32 characters of the shared key.
std::string AesKeyOf(std::string_view sharedKey);

} // namespace QN::Network::Wire
