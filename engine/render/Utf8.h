#pragma once
// UTF-8 decoding for text layout; malformed bytes decode as U+FFFD.
#include <cstddef>
#include <string_view>

namespace Engine::Utf8
{

// Decodes the code point at `pos` and advances `pos` past it.
char32_t Next(std::string_view text, std::size_t& pos);
std::size_t CountCodePoints(std::string_view text);

} // namespace Engine::Utf8
