/*
 * Moves whole files between memory and disk or the standard streams, and turns option text into
 * values. No state is kept between calls. Files that cannot be opened, malformed hexadecimal text
 * and unset variables leave as ToolError, whose message names the path, option or variable, so
 * callers have no return code to check.
 */
#include "tools/qn/ToolIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "tools/qn/CommandGroup.h"

namespace QN::Tool
{

std::string ReadFile(const std::string& path)
{
    if (path == "-")
    {
        std::ostringstream all;
        all << std::cin.rdbuf();
        return all.str();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ToolError("cannot read '" + path + "': " + std::strerror(errno));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    if (path.empty() || path == "-")
    {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw ToolError("cannot write '" + path + "': " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw ToolError("writing '" + path + "' failed: " + std::strerror(errno));
}

// An empty text gives an empty vector. "1fA0" gives 1*16+15 = 31 and 10*16+0 = 160.
std::vector<std::uint8_t> FromHex(const std::string& hex, const std::string& what)
{
    auto digit = [&](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw ToolError(what + ": '" + std::string(1, c) + "' is not a hexadecimal digit");
    };
    // Checked before the loop, which reads hex[i + 1] and relies on an even length to stay in
    // range.
    if (hex.size() % 2 != 0)
        throw ToolError(what + ": an odd number of hexadecimal digits (" + std::to_string(hex.size()) + ")");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    return out;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Trim(const std::string& text)
{
    const char* space = " \t\r\n";
    auto first = text.find_first_not_of(space);
    // Text of white space alone ends here, so the second search below surely finds a character.
    // For "  ab\n" first is 2 and the last match is 3, giving length 2.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string RequiredEnv(const std::string& option, const std::string& variable)
{
    const char* value = std::getenv(variable.c_str());
    // Only an unset variable is refused; one set to an empty value is returned as an empty string.
    if (value == nullptr)
        throw ToolError(option + ": environment variable " + variable + " is not set");
    return value;
}

} // namespace QN::Tool
