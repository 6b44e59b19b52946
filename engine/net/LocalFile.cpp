#include "engine/net/LocalFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Engine::Net
{
namespace
{

std::string PercentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // An escape needs two characters after the sign; a trailing "100%" is kept as it is.
        if (text[i] == '%' && i + 2 < text.size())
        {
            const std::string hex(text.substr(i + 1, 2));
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            // Both characters must have been consumed as a number, so "%zz" stays literal while
            // "%20" becomes a space.
            if (end == hex.c_str() + 2)
            {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

bool IsLocalFileUrl(std::string_view url)
{
    return url.starts_with("file:///");
}

LocalFile ReadLocalFile(std::string_view url, std::size_t maxBody)
{
    LocalFile file;
    const std::string path = PercentDecoded(url.substr(7));
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    std::ifstream in;
    if (regular)
        in.open(path, std::ios::binary);
    if (!regular || !in)
    {
        file.Error = "Couldn't open file " + path;
        return file;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // Refuses an oversized file before memory is reserved for it.
    if (!ec && size > maxBody)
    {
        file.TooLarge = true;
        return file;
    }
    if (!ec)
    {
        file.Body.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(file.Body.data()), static_cast<std::streamsize>(file.Body.size()));
        // A file that shrank meanwhile gives what it has; one that grew, what it had.
        file.Body.resize(static_cast<std::size_t>(in.gcount()));
    }
    else
        file.Body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        file.Body.clear();
        file.Error = "Couldn't read file " + path;
    }
    else if (file.Body.size() > maxBody)
    {
        // Catches what the first check could not, such as a file whose size was unavailable.
        file.Body.clear();
        file.TooLarge = true;
    }
    return file;
}

} // namespace Engine::Net
