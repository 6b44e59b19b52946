/*
 * Maps stage content names to files under the Stages folder and keeps loaded assets in one
 * process-wide cache. Both file lookups check the name before building a path, while the cache
 * functions take names unchecked.
 */
#include "game/content/StageContent.h"

#include <map>
#include <utility>

#include "engine/core/Log.h"

namespace Quorl::Game
{
namespace
{
// The type is part of the key, so two assets of different types can share a name. It also tells a
// caller what the untyped pointer may be cast back to.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, std::less<>>& Cache()
{
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, std::less<>> cache;
    return cache;
}

// Names come from content files: they must stay inside the stages folder.
void CheckName(std::string_view name)
{
    const std::filesystem::path path{std::string(name)};
    bool bad = name.empty() || path.is_absolute() || name.find('\\') != std::string_view::npos ||
               name.find('\0') != std::string_view::npos;
    // Compares whole path components: "forest/../boss" is refused, while "a..b" passes.
    // Backslashes are refused above because not every platform splits paths on them.
    for (const auto& part : path)
        bad = bad || part == ".." || part == ".";
    if (bad)
        throw Engine::AssetLoadError("'" + std::string(name) +
                                     "' is not a stage content name (a relative path without '..')");
}
} // namespace

std::filesystem::path StageContent::Directory()
{
    return Engine::Resources::ContentDirectory() / "Stages";
}

std::filesystem::path StageContent::RecordFile(std::string_view name)
{
    CheckName(name);
    return Directory() / (std::string(name) + ".json");
}

std::filesystem::path StageContent::PrefabFile(std::string_view name)
{
    CheckName(name);
    return Directory() / (std::string(name) + ".prefab.json");
}

void StageContent::ClearCache()
{
    Cache().clear();
}

std::shared_ptr<void> StageContent::Cached(std::type_index type, std::string_view name)
{
    auto it = Cache().find(std::pair<std::type_index, std::string>(type, std::string(name)));
    // Null means not cached.
    return it == Cache().end() ? nullptr : it->second;
}

void StageContent::Store(std::type_index type, std::string_view name, std::shared_ptr<void> asset)
{
    // Replaces an earlier entry under the same key; holders of the old pointer keep their asset
    // alive.
    Cache()[{type, std::string(name)}] = std::move(asset);
}

void StageContent::LogError(const std::string& error)
{
    Engine::Log::Error("{}", error);
}

} // namespace Quorl::Game
