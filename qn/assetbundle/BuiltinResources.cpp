/*
 * Finds an asset file by its extensionless path under the resources folder and decodes it as a
 * registered type. Load checks the path text first, then lets FindFile search one directory, reads
 * the whole file and passes the bytes to the decoder. A refused path, a missing file and a failed
 * decode all come back as nullopt.
 */
#include "qn/assetbundle/BuiltinResources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace QN::AssetBundle::BuiltinResources
{
namespace
{

bool IsSafePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "ui/" the second pass starts
    // at 3, equal to the size, and finds an empty segment.
    while (start <= path.size())
    {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> FindFile(std::string_view resourcePath)
{
    const std::filesystem::path relative{std::string(resourcePath)};
    const std::filesystem::path folder = Engine::Resources::ResourcesDirectory() / relative.parent_path();
    const std::string stem = relative.filename().string();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    std::vector<std::filesystem::path> matches;
    // Only the last extension is dropped from the file name, so "ui/icon.hd" finds icon.hd.png,
    // while "ui/icon" does not.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().stem().string() == stem && entry.path().has_extension())
            matches.push_back(entry.path());
    if (matches.empty())
        return std::nullopt;
    // Directory order is unspecified; sorting makes the choice repeatable when several files share
    // a stem, such as icon.jpg before icon.png.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

} // namespace

std::optional<Engine::LoadedAsset> Load(std::string_view resourcePath, const std::string& typeName)
{
    if (typeName.empty() || !IsSafePath(resourcePath) || !Engine::AssetTypes::IsRegistered(typeName))
        return std::nullopt;
    const auto file = FindFile(resourcePath);
    if (!file)
        return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const std::string name = file->stem().string();
    const std::string origin = file->string();
    // A decoder that throws must not escape to the caller, who sees the same nullopt as for a
    // missing file; only the log tells them apart.
    try
    {
        return Engine::AssetTypes::Decode({name, typeName, bytes, origin});
    }
    catch (const std::exception& e)
    {
        Engine::Log::Warning("built-in resource \"{}\" is not a {}: {}", resourcePath, typeName, e.what());
        return std::nullopt;
    }
}

void Unload(const Engine::LoadedAsset& asset)
{
    Engine::AssetTypes::Destroy(asset);
}

} // namespace QN::AssetBundle::BuiltinResources
