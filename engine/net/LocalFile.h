#pragma once
// file:// addresses read straight from the file system, by every transport:
// no network library is loaded for them (the content is read this way at
// start-up) and the page reads its packaged files alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Net
{

struct LocalFile
{
    std::vector<std::uint8_t> Body;
    // "Couldn't open file PATH" when it cannot be read.
    std::string Error;
    // The file is larger than the limit (Body left empty).
    bool TooLarge = false;
};

// Whether the address is a local file this reader takes ("file:///…").
bool IsLocalFileUrl(std::string_view url);
// The file at a "file://" address, its path percent-decoded.
LocalFile ReadLocalFile(std::string_view url, std::size_t maxBody);

} // namespace Engine::Net
