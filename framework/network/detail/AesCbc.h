#pragma once
// AES-256-CBC with PKCS#7 padding on OpenSSL, the cipher of request and
// response bodies. Same contract as the framework cipher's AES family:
// key = UTF-8 bytes of the key text (16, 24 or 32 bytes), 16-byte IV, and
// decryption returns a buffer as long as the ciphertext with the padding
// bytes zeroed.
#include <string_view>

#include "framework/network/Bytes.h"

namespace QN::Network::detail
{

Bytes GetIVForAES();
Bytes EncryptByAES(const Bytes& plain, std::string_view key, const Bytes& iv);
Bytes DecryptByAES(const Bytes& cipher, std::string_view key, const Bytes& iv);

} // namespace QN::Network::detail
