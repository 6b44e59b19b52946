#include "engine/assets/Resources.h"

#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Engine
{
namespace
{
struct ResourceState
{
    std::optional<std::filesystem::path> contentDirectory;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, std::less<>> cache;
};

ResourceState& State()
{
    static ResourceState state;
    return state;
}
} // namespace

void Resources::SetContentDirectory(std::filesystem::path directory)
{
    State().contentDirectory = std::move(directory);
    ClearCache();
}

std::filesystem::path Resources::ContentDirectory()
{
    if (State().contentDirectory)
        return *State().contentDirectory;
    if (const char* env = std::getenv("QUORL_CONTENT_DIR"); env != nullptr && *env != '\0')
        return env;
    return "content";
}

std::filesystem::path Resources::ResourcesDirectory()
{
    return ContentDirectory() / "Resources";
}

void Resources::CheckName(std::string_view name)
{
    // Names are relative paths inside the resources folder: a name from a
    // content file never reaches a file outside it.
    std::filesystem::path path{std::string(name)};
    bool bad = name.empty() || path.is_absolute() || name.find('\\') != std::string_view::npos ||
               name.find('\0') != std::string_view::npos;
    for (const auto& part : path)
        bad = bad || part == ".." || part == ".";
    if (bad)
        throw AssetLoadError("'" + std::string(name) +
                             "' is not a resource name (a relative path without '..')");
}

std::filesystem::path Resources::RecordFile(std::string_view name)
{
    CheckName(name);
    return ResourcesDirectory() / (std::string(name) + ".json");
}

std::filesystem::path Resources::PrefabFile(std::string_view name)
{
    CheckName(name);
    return ResourcesDirectory() / (std::string(name) + ".prefab.json");
}

std::string Resources::ReadFile(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw AssetLoadError(file.string() + ": no such file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw AssetLoadError(file.string() + ": cannot be read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw AssetLoadError(file.string() + ": read error");
    return text;
}

std::shared_ptr<void> Resources::Cached(std::type_index type, std::string_view name)
{
    auto& cache = State().cache;
    auto it = cache.find(std::make_pair(type, std::string(name)));
    return it == cache.end() ? nullptr : it->second;
}

void Resources::Store(std::type_index type, std::string_view name, std::shared_ptr<void> asset)
{
    State().cache[std::make_pair(type, std::string(name))] = std::move(asset);
}

void Resources::ClearCache()
{
    State().cache.clear();
}

std::shared_ptr<TextAsset> Resources::LoadTextAsset(std::string_view name)
{
    CheckName(name);
    for (const char* extension : {".txt", ".json", ".csv", ".bytes"})
    {
        auto file = ResourcesDirectory() / (std::string(name) + extension);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            return std::make_shared<TextAsset>(TextAsset{std::string(name), ReadFile(file)});
    }
    throw AssetLoadError((ResourcesDirectory() / std::string(name)).string() +
                         ".{txt,json,csv,bytes}: no such text resource");
}

std::shared_ptr<Prefab> Resources::LoadPrefab(std::string_view name)
{
    return Prefab::FromFile(PrefabFile(name));
}

void Resources::LogError(const std::string& error)
{
    Log::Error("Resources: {}", error);
}

} // namespace Engine
