#pragma once
// An asset bundle: a zip archive with an index entry ("bundle.json") that lists
// its assets by name and type and its scenes by name. Entries are read into
// memory on demand and never written to disk, so entry names cannot reach the
// file system. The index is checked when the bundle opens: a damaged archive, an
// entry named twice or an entry the archive lacks is refused with a message.
//
// Index:
//   {"name": "ui/icons",
//    "assets": [{"name": "icons", "type": "Text", "entry": "a/0"}, ...],
//    "scenes": [{"name": "Level", "entry": "s/0"}]}
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/AssetTypes.h"

namespace Engine
{

class AssetBundle;

// An opened bundle, or the reason why none could be opened.
struct BundleResult
{
    std::shared_ptr<AssetBundle> Bundle;
    std::string Error;
    explicit operator bool() const { return Bundle != nullptr; }
};

class AssetBundle
{
public:
    static constexpr std::string_view IndexEntry = "bundle.json";

    // `origin` names the source in messages (an address or a file path).
    static BundleResult LoadFromMemory(std::vector<std::uint8_t> bytes, std::string origin);
    static BundleResult LoadFromFile(const std::filesystem::path& file);

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& Name() const { return name; }
    const std::string& Origin() const { return origin; }
    // The archive bytes as loaded (empty once unloaded).
    std::span<const std::uint8_t> Data() const { return bytes; }
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool Contains(std::string_view assetName) const;
    bool HasScene(std::string_view sceneName) const;
    // The asset named like the last "/" segment of the bundle name.
    std::string MainAssetName() const;

    // The asset `assetName` of type T, or nullptr with LastError() saying why
    // (missing, of another type, unreadable, bundle unloaded). The same name and
    // type give the same object while the bundle is loaded.
    template <class T> std::shared_ptr<T> LoadAsset(std::string_view assetName)
    {
        const auto type = AssetTypes::NameOf<T>();
        if (!type)
        {
            lastError = "bundle " + origin + ": the requested C++ type has no registered asset type";
            return nullptr;
        }
        const LoadedAsset* asset = LoadAssetOfType(assetName, *type);
        return asset ? AssetTypes::As<T>(*asset) : nullptr;
    }
    template <class T> std::shared_ptr<T> LoadMainAsset() { return LoadAsset<T>(MainAssetName()); }
    // Loads by registered type name; nullptr with LastError() on failure.
    const LoadedAsset* LoadAssetOfType(std::string_view assetName, std::string_view typeName);
    // The stored bytes of a scene (a prefab-format scene document), or nothing with LastError().
    std::optional<std::string> LoadSceneData(std::string_view sceneName);
    const std::string& LastError() const { return lastError; }

    // Closes the archive. With `unloadAllLoadedObjects` every asset taken out is
    // destroyed through its type's destroyer; without, taken objects live on with
    // their holders.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return archive == nullptr; }

    // Loaded bundles holding a scene of that name (newest first), for the scene loader.
    static std::shared_ptr<AssetBundle> FindLoadedScene(std::string_view sceneName);
    static std::vector<std::shared_ptr<AssetBundle>> AllLoadedBundles();

    struct Archive;

private:
    AssetBundle() = default;
    std::optional<std::vector<std::uint8_t>> ReadEntry(const std::string& entry);

    struct AssetEntry
    {
        std::string Name;
        std::string Type;
        std::string Entry;
    };
    std::string name;
    std::string origin;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<Archive> archive;
    std::vector<AssetEntry> assets;
    std::map<std::string, std::string, std::less<>> scenes; // scene name -> entry
    std::map<std::pair<std::string, std::string>, LoadedAsset, std::less<>> loaded;
    std::string lastError;
};

} // namespace Engine
