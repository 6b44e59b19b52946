#pragma once
// Composite formatting of the system's message, key and address texts:
//
//   QN::Format("Stage{0:D2} {1}", 7, "clear")   -> "Stage07 clear"
//
// Items: {index[,alignment][:format]}. `{{` and `}}` write single braces.
// Formats: Dn (integer, at least n digits, zero-padded after the sign),
// fn/Fn (fixed point with n decimals; 2 when n is omitted), and for a
// QN::DateTime argument the date format of DateTime.h. A number without a
// format is written in its shortest exact form; bools as "True"/"False".
// Alignment pads with spaces to that width, on the left when positive.
//
// A bad format string (unbalanced brace, bad index, index beyond the
// arguments, a format that does not apply to its argument) throws
// QN::FormatError naming the format string and the position.
#include "qn/core/format/DateTime.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace QN
{

class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using FormatArg = std::variant<std::int64_t, std::uint64_t, float, double, bool, std::string_view, DateTime>;

template <class T>
concept HasToString = requires(const T& t)
{
    {
        t.ToString()
        } -> std::convertible_to<std::string>;
};

namespace Detail
{
// Arguments that need a text made for them are kept alive here for the call.
template <class T> decltype(auto) Prepare(const T& value)
{
    if constexpr (HasToString<T> && !std::is_same_v<T, DateTime>)
        return std::string(value.ToString());
    else
        return (value);
}

template <class T> FormatArg ToArg(const T& value)
{
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>)
        return value;
    else if constexpr (std::is_same_v<V, char>)
        return std::string_view(&value, 1);
    else if constexpr (std::is_enum_v<V>)
        return static_cast<std::int64_t>(static_cast<std::underlying_type_t<V>>(value));
    else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>)
        return static_cast<std::int64_t>(value);
    else if constexpr (std::is_integral_v<V>)
        return static_cast<std::uint64_t>(value);
    else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>)
        return value;
    else if constexpr (std::is_same_v<V, long double>)
        return static_cast<double>(value);
    else if constexpr (std::is_same_v<V, DateTime>)
        return value;
    else
    {
        static_assert(std::is_convertible_v<const V&, std::string_view>,
                      "QN::Format: unsupported argument type");
        return std::string_view(value);
    }
}

template <class... T> std::string FormatPrepared(std::string_view format, const T&... prepared);
} // namespace Detail

std::string FormatList(std::string_view format, std::span<const FormatArg> args);

template <class... Args> std::string Format(std::string_view format, const Args&... args)
{
    return Detail::FormatPrepared(format, Detail::Prepare(args)...);
}

template <class... T> std::string Detail::FormatPrepared(std::string_view format, const T&... prepared)
{
    if constexpr (sizeof...(T) == 0)
        return FormatList(format, {});
    else
    {
        const FormatArg list[] = {ToArg(prepared)...};
        return FormatList(format, list);
    }
}

} // namespace QN
