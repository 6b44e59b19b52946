#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks): the text
// form of ciphertexts and stored save records.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QN::Base64
{

std::string Encode(std::span<const std::uint8_t> bytes);
std::string Encode(std::string_view bytes);

// Strict: a length that is not a multiple of 4, a character outside the
// alphabet (white space included), misplaced padding or non-zero bits under
// the padding throw CryptoError (Kind::BadBase64) naming the problem.
std::vector<std::uint8_t> Decode(std::string_view text);

} // namespace QN::Base64
