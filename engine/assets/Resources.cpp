/*
 * Turns folder and resource names into checked paths under the content directory, reads the files
 * and keeps loaded assets in one process-wide cache. The LoadFrom template in the header asks
 * Cached first, then loads by kind and calls Store, so a failed load is not remembered and the
 * next request tries again. Failures travel as AssetLoadError, which LoadFrom turns into nullptr
 * and an error text.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

namespace Engine
{
namespace
{
struct ResourceState
{
    std::optional<std::filesystem::path> contentDirectory;
    // The type is part of the key because the values are untyped: LoadFrom casts a hit straight to
    // T, and one name loaded as a TextAsset and as a record needs two entries.
    std::map<std::tuple<std::type_index, std::string, std::string>, std::shared_ptr<void>> cache;
};

ResourceState& State()
{
    // Built on first use, so loads made during static initialization of other files find it ready.
    static ResourceState state;
    return state;
}

// Names come from content files and folders from code: both are relative paths
// inside the content directory, so a name never reaches a file outside it.
bool IsContentPath(std::string_view name)
{
    std::filesystem::path path{std::string(name)};
    // A backslash separates folders on some platforms only, so it is refused on all of them; an
    // embedded null would cut the path short when the system opens it.
    bool bad = name.empty() || path.is_absolute() || name.find('\\') != std::string_view::npos ||
               name.find('\0') != std::string_view::npos;
    // Parts are compared whole: "a/../b" is refused, while "a..b" passes.
    for (const auto& part : path)
        bad = bad || part == ".." || part == ".";
    return !bad;
}

void CheckName(std::string_view name)
{
    if (!IsContentPath(name))
        throw AssetLoadError("'" + std::string(name) +
                             "' is not a resource name (a relative path without '..')");
}
} // namespace

void Resources::SetContentDirectory(std::filesystem::path directory)
{
    State().contentDirectory = std::move(directory);
    // Cache keys hold folder and name but not the content directory, so old entries would answer
    // for files of the new one.
    ClearCache();
}

std::filesystem::path Resources::ContentDirectory()
{
    if (State().contentDirectory)
        return *State().contentDirectory;
    // Looked up on each call until a directory is set; an empty variable counts as unset.
    if (const char* env = std::getenv("QUORL_CONTENT_DIR"); env != nullptr && *env != '\0')
        return env;
    return "content";
}

std::filesystem::path Resources::ResourcesDirectory()
{
    return ContentDirectory() / DefaultFolder;
}

std::filesystem::path Resources::FolderDirectory(std::string_view folder)
{
    if (!IsContentPath(folder))
        throw AssetLoadError("'" + std::string(folder) +
                             "' is not a content folder name (a relative path without '..')");
    return ContentDirectory() / std::string(folder);
}

std::filesystem::path Resources::RecordFile(std::string_view folder, std::string_view name)
{
    auto directory = FolderDirectory(folder);
    CheckName(name);
    // Appended as text, so a dot in the name survives: "Level.1" gives "Level.1.json".
    return directory / (std::string(name) + ".json");
}

std::filesystem::path Resources::PrefabFile(std::string_view folder, std::string_view name)
{
    auto directory = FolderDirectory(folder);
    CheckName(name);
    return directory / (std::string(name) + ".prefab.json");
}

std::string Resources::ReadFile(const std::filesystem::path& file)
{
    std::error_code ec;
    // With the error code a failed check yields false; the throwing form would raise
    // filesystem_error, which LoadFrom does not catch.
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

std::shared_ptr<void> Resources::Cached(std::type_index type, std::string_view folder, std::string_view name)
{
    auto& cache = State().cache;
    auto it = cache.find(std::make_tuple(type, std::string(folder), std::string(name)));
    return it == cache.end() ? nullptr : it->second;
}

void Resources::Store(std::type_index type, std::string_view folder, std::string_view name,
                      std::shared_ptr<void> asset)
{
    State().cache[std::make_tuple(type, std::string(folder), std::string(name))] = std::move(asset);
}

void Resources::ClearCache()
{
    // Assets still held by callers live on; the next load of the same name makes a separate
    // object.
    State().cache.clear();
}

std::shared_ptr<TextAsset> Resources::LoadTextAsset(std::string_view folder, std::string_view name)
{
    auto directory = FolderDirectory(folder);
    CheckName(name);
    // The order decides between files of the same name: with both Credits.txt and Credits.json
    // present, the .txt is loaded.
    for (const char* extension : {".txt", ".json", ".csv", ".bytes"})
    {
        auto file = directory / (std::string(name) + extension);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            return std::make_shared<TextAsset>(std::string(name), ReadFile(file));
    }
    throw AssetLoadError((directory / std::string(name)).string() +
                         ".{txt,json,csv,bytes}: no such text resource");
}

std::shared_ptr<Prefab> Resources::LoadPrefab(std::string_view folder, std::string_view name)
{
    return Prefab::FromFile(PrefabFile(folder, name));
}

void Resources::LogError(const std::string& error)
{
    Log::Error("Resources: {}", error);
}

} // namespace Engine
