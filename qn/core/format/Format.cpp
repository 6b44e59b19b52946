#include "qn/core/format/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace QN
{
namespace
{

[[noreturn]] void Fail(std::string_view format, std::size_t position, std::string_view what)
{
    throw FormatError("format string \"" + std::string(format) + "\": " + std::string(what) +
                      " at position " + std::to_string(position));
}

std::string Shortest(auto value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Fixed(double value, int decimals)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return Shortest(value);
    return std::string(buffer, result.ptr);
}

std::string Padded(std::uint64_t magnitude, bool negative, int digits)
{
    std::string text = std::to_string(magnitude);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return negative ? "-" + text : text;
}

// The text of one argument under its format (empty: none given).
std::string FormatOne(const FormatArg& arg, std::string_view spec, std::string_view format,
                      std::size_t position)
{
    if (const auto* date = std::get_if<DateTime>(&arg))
        return date->ToString(spec.empty() ? std::string_view("yyyy-MM-dd HH:mm:ss") : spec);
    if (spec.empty())
    {
        return std::visit(
            [](const auto& v) -> std::string
            {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>)
                    return v ? "True" : "False";
                else if constexpr (std::is_same_v<V, std::string_view>)
                    return std::string(v);
                else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>)
                    return Shortest(v);
                else if constexpr (std::is_same_v<V, DateTime>)
                    return {};
                else
                    return std::to_string(v);
            },
            arg);
    }

    char kind = spec[0];
    int precision = -1;
    if (spec.size() > 1)
    {
        auto digits = spec.substr(1);
        auto result = std::from_chars(digits.data(), digits.data() + digits.size(), precision);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || precision > 99)
            Fail(format, position, "unknown format \"" + std::string(spec) + "\"");
    }
    bool isInteger = std::holds_alternative<std::int64_t>(arg) || std::holds_alternative<std::uint64_t>(arg);
    bool isReal = std::holds_alternative<float>(arg) || std::holds_alternative<double>(arg);
    if (kind == 'D' || kind == 'd')
    {
        if (!isInteger)
            Fail(format, position, "format \"" + std::string(spec) + "\" needs an integer argument");
        if (const auto* s = std::get_if<std::int64_t>(&arg))
        {
            auto magnitude =
                *s < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(*s) : static_cast<std::uint64_t>(*s);
            return Padded(magnitude, *s < 0, precision);
        }
        return Padded(std::get<std::uint64_t>(arg), false, precision);
    }
    if (kind == 'F' || kind == 'f')
    {
        if (!isInteger && !isReal)
            Fail(format, position, "format \"" + std::string(spec) + "\" needs a numeric argument");
        int decimals = precision < 0 ? 2 : precision;
        double value = std::visit(
            [](const auto& v) -> double
            {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_arithmetic_v<V>)
                    return static_cast<double>(v);
                else
                    return 0.0;
            },
            arg);
        return Fixed(value, decimals);
    }
    Fail(format, position, "unknown format \"" + std::string(spec) + "\"");
}

} // namespace

std::string FormatList(std::string_view format, std::span<const FormatArg> args)
{
    std::string out;
    out.reserve(format.size() + 8 * args.size());
    std::size_t i = 0;
    while (i < format.size())
    {
        char c = format[i];
        if (c == '}')
        {
            if (i + 1 < format.size() && format[i + 1] == '}')
            {
                out += '}';
                i += 2;
                continue;
            }
            Fail(format, i, "unmatched '}' (write \"}}\" for a brace)");
        }
        if (c != '{')
        {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }

        std::size_t start = i;
        std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos)
            Fail(format, start, "'{' without a closing '}'");
        std::string_view item = format.substr(i + 1, close - i - 1);

        std::string_view spec;
        if (auto colon = item.find(':'); colon != std::string_view::npos)
        {
            spec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        std::string_view alignText;
        bool hasAlignment = false;
        if (auto comma = item.find(','); comma != std::string_view::npos)
        {
            hasAlignment = true;
            alignText = item.substr(comma + 1);
            item = item.substr(0, comma);
        }

        std::size_t index = 0;
        auto parsed = std::from_chars(item.data(), item.data() + item.size(), index);
        if (item.empty() || parsed.ec != std::errc() || parsed.ptr != item.data() + item.size())
            Fail(format, start,
                 "the item \"{" + std::string(format.substr(start + 1, close - start - 1)) +
                     "}\" does not start with an argument index");
        if (index >= args.size())
            Fail(format, start,
                 "argument index " + std::to_string(index) + " is out of range (" +
                     std::to_string(args.size()) + " given)");

        int alignment = 0;
        if (hasAlignment)
        {
            auto a = alignText;
            while (!a.empty() && a.front() == ' ')
                a.remove_prefix(1);
            auto r = std::from_chars(a.data(), a.data() + a.size(), alignment);
            if (a.empty() || r.ec != std::errc() || r.ptr != a.data() + a.size() ||
                std::abs(alignment) > 10'000)
                Fail(format, start, "bad alignment \"" + std::string(alignText) + "\"");
        }

        std::string text = FormatOne(args[index], spec, format, start);
        if (std::size_t width = static_cast<std::size_t>(std::abs(alignment)); text.size() < width)
        {
            if (alignment > 0)
                text.insert(0, width - text.size(), ' ');
            else
                text.append(width - text.size(), ' ');
        }
        out += text;
        i = close + 1;
    }
    return out;
}

} // namespace QN
