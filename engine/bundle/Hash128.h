#pragma once
// A 128-bit hash (XXH3-128) with a 32-hex-digit text form. It names content
// versions in the bundle cache; the all-zero value stands for "no hash".
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Engine
{

struct Hash128
{
    std::uint64_t High = 0;
    std::uint64_t Low = 0;

    static Hash128 Compute(std::span<const std::uint8_t> bytes);
    static Hash128 Compute(std::string_view text);
    // Exactly 32 hexadecimal digits (either case); anything else gives nothing.
    static std::optional<Hash128> Parse(std::string_view text);
    // From four 32-bit words, most significant first, and back.
    static Hash128 FromWords(const std::array<std::uint32_t, 4>& words);
    std::array<std::uint32_t, 4> Words() const;

    // 32 lower-case hexadecimal digits, High first.
    std::string ToString() const;
    bool IsValid() const { return High != 0 || Low != 0; }

    friend auto operator<=>(const Hash128&, const Hash128&) = default;
};

} // namespace Engine
