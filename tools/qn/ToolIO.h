#pragma once
// Input and output helpers shared by the qn command groups.
#include <cstdint>
#include <string>
#include <vector>

namespace QN::Tool
{

// The bytes of a file, or of standard input for "-". Throws ToolError naming the path.
std::string ReadFile(const std::string& path);
// Writes to a file, or to standard output for "-" or an empty path.
void WriteFile(const std::string& path, const std::string& bytes);

// Hexadecimal text (upper or lower case, no separators) to bytes; `what`
// names the option in the error.
std::vector<std::uint8_t> FromHex(const std::string& hex, const std::string& what);
std::string ToHex(const std::vector<std::uint8_t>& bytes);

// Drops white space at both ends (line breaks of pasted or piped text).
std::string Trim(const std::string& text);

// The value of the environment variable `variable` that the option `option`
// (such as "--key-env") names. Throws ToolError when it is not set.
std::string RequiredEnv(const std::string& option, const std::string& variable);

} // namespace QN::Tool
