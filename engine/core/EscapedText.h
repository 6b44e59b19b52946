#pragma once
// Outside text quoted in an error message or a log line: valid UTF-8 is kept,
// every byte that is not part of a valid UTF-8 sequence, and every control
// character, is written as \xNN, so a message never carries raw bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine
{

// The length (1 to 4) of the well-formed UTF-8 sequence at `pos`, or 0 when
// the bytes there are not one (overlong forms, surrogates and code points
// beyond U+10FFFF are not).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

std::string EscapedText(std::string_view text);

} // namespace Engine
