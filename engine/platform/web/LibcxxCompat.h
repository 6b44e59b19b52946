/*
 * Supplies the missing std functions on top of the C library. Plain to_chars calls, and those with
 * the general format but no precision, search for the shortest exact text, while the others map
 * onto one printf format; text that doesn't fit yields value_too_large. from_chars copies its
 * range and hands it to strtod after adjusting the prefix rules. The remaining helpers are small
 * independent templates, and nothing here keeps state between calls.
 */
#pragma once
// The parts of C++20's library that the browser toolchain's libc++ 13 lacks
// and the tree uses: floating-point to_chars/from_chars, make_unique_for_
// overwrite, a few range algorithms and span's iterator constructor. Each is
// defined only where that libc++ leaves it out, so a newer one is used as is.
// Forced into every browser-build source file (cmake/WebDependencies.cmake).
#ifdef __cplusplus
#include <version>
#endif
#if defined(__cplusplus) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

namespace std
{

namespace quorl_compat
{

// printf text of `value` into [first, last) as to_chars reports it.
inline to_chars_result Print(char* first, char* last, const char* format, int precision, double value)
{
    // snprintf ends its text with a null character, which to_chars must not write into the
    // caller's range. The text is therefore built here and copied without it.
    char buffer[512];
    // A negative precision means the format has no '*' to feed. A format without any conversion,
    // such as "0", ignores the value.
    const int n = precision < 0 ? std::snprintf(buffer, sizeof buffer, format, value)
                                : std::snprintf(buffer, sizeof buffer, format, precision, value);
    if (n < 0 || n >= static_cast<int>(sizeof buffer) || n > last - first)
        return {last, errc::value_too_large};
    std::memcpy(first, buffer, static_cast<size_t>(n));
    return {first + n, errc{}};
}

// Fewest significant digits that read back as `value` exactly.
inline int ShortestDigits(double value, bool isFloat)
{
    char buffer[64];
    // Tries ever longer texts until one reads back equal. Seventeen significant digits identify
    // any double, so that case needs no test. With isFloat the comparison is between floats, so
    // 0.1f is done after one digit.
    for (int digits = 1; digits < 17; ++digits)
    {
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
        if (isFloat ? std::strtof(buffer, nullptr) == static_cast<float>(value)
                    : std::strtod(buffer, nullptr) == value)
            return digits;
    }
    return 17;
}

// The plain overload: the shortest text that reads back exactly, in fixed
// or scientific notation, whichever is shorter (fixed on a tie).
inline to_chars_result Shortest(char* first, char* last, double value, bool isFloat)
{
    if (std::isnan(value) || std::isinf(value))
        return Print(first, last, "%g", -1, value);
    // Zero is settled early, and signbit keeps the sign of -0, which a comparison with 0 can't
    // see.
    if (value == 0)
        return Print(first, last, std::signbit(value) ? "-0" : "0", -1, 0.0);
    const int digits = ShortestDigits(value, isFloat);
    char sci[64];
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
    // Read from the printed text rather than from a logarithm, so a rounding up to the next power
    // of ten is already included.
    const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    char fixed[400];
    // Just enough decimals to show the chosen digits. 1500 has 2 digits and exponent 3, so 0
    // decimals, and "1500" beats "1.5e+03"; for 100000, "1e+05" is shorter and wins.
    const int decimals = std::max(0, digits - 1 - exponent);
    std::snprintf(fixed, sizeof fixed, "%.*f", decimals, value);
    const char* best = std::strlen(fixed) <= std::strlen(sci) ? fixed : sci;
    const size_t n = std::strlen(best);
    if (static_cast<ptrdiff_t>(n) > last - first)
        return {last, errc::value_too_large};
    std::memcpy(first, best, n);
    return {first + n, errc{}};
}

inline to_chars_result Formatted(char* first, char* last, double value, chars_format format, int precision)
{
    switch (format)
    {
    case chars_format::fixed:
        return Print(first, last, "%.*f", precision < 0 ? 6 : precision, value);
    case chars_format::scientific:
        return Print(first, last, "%.*e", precision < 0 ? 6 : precision, value);
    case chars_format::hex:
        return precision < 0 ? Print(first, last, "%a", -1, value)
                             : Print(first, last, "%.*a", precision, value);
    default:
        return Print(first, last, "%.*g", precision < 0 ? 6 : precision, value);
    }
}

template <class T> from_chars_result Parse(const char* first, const char* last, T& value, chars_format format)
{
    // No leading blanks or '+', as from_chars reads.
    if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)))
        return {first, errc::invalid_argument};
    // strtod needs a terminating null, which the caller's range need not have.
    std::string text(first, last);
    const size_t sign = text[0] == '-' ? 1 : 0;
    if (format != chars_format::hex && text.size() > sign + 1 && text[sign] == '0' &&
        (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1); // "0x1" reads as 0 followed by "x1"
    // strtod reads hex digits only after "0x", while from_chars takes them bare. The prefix goes
    // behind the sign, so "-1f" becomes "-0x1f".
    if (format == chars_format::hex)
        text.insert(sign, "0x");
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // Takes the inserted prefix off the count. For "zz" strtod reads just the 0 of "0xzz", which
    // gives 1 - 2 = -1 and so an invalid argument.
    const ptrdiff_t used = end - text.c_str() - (format == chars_format::hex ? 2 : 0);
    if (end == text.c_str() || used <= 0)
        return {first, errc::invalid_argument};
    // A float target needs its own limit, because 1e39 is a valid double. The returned pointer
    // still goes past the number, and value keeps its old content.
    if (errno == ERANGE || (is_same_v<T, float> && std::isfinite(parsed) &&
                            std::fabs(parsed) > static_cast<double>(numeric_limits<float>::max())))
        return {first + used, errc::result_out_of_range};
    value = static_cast<T>(parsed);
    return {first + used, errc{}};
}

} // namespace quorl_compat

inline to_chars_result to_chars(char* first, char* last, double value)
{
    return quorl_compat::Shortest(first, last, value, false);
}
// The true flag tests the digits at float precision, so 0.1f prints as "0.1" and not with the
// extra digits of its double value.
inline to_chars_result to_chars(char* first, char* last, float value)
{
    return quorl_compat::Shortest(first, last, value, true);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format)
{
    return format == chars_format::general ? quorl_compat::Shortest(first, last, value, false)
                                           : quorl_compat::Formatted(first, last, value, format, -1);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format)
{
    return format == chars_format::general ? quorl_compat::Shortest(first, last, value, true)
                                           : quorl_compat::Formatted(first, last, value, format, -1);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision)
{
    return quorl_compat::Formatted(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision)
{
    return quorl_compat::Formatted(first, last, value, format, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general)
{
    return quorl_compat::Parse(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general)
{
    return quorl_compat::Parse(first, last, value, format);
}

template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n)
{
    // Without parentheses after the brackets, elements of built-in type stay uninitialized, unlike
    // with make_unique. They must be written before they are read.
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}
template <class T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite()
{
    return unique_ptr<T>(new T);
}

namespace ranges
{

// An empty range gives false. std::invoke also accepts a pointer to member as the predicate.
template <class R, class Pred> constexpr bool any_of(R&& range, Pred pred)
{
    for (auto&& item : range)
        if (std::invoke(pred, item))
            return true;
    return false;
}

// Returns the end iterator when nothing matches. The result points into the range, so the range
// must outlive it.
template <class R, class T> constexpr auto find(R&& range, const T& value)
{
    auto it = std::begin(range);
    const auto end = std::end(range);
    while (it != end && !(*it == value))
        ++it;
    return it;
}

} // namespace ranges

} // namespace std

#endif
