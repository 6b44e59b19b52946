/*
 * Opens a bundle, a zip archive with a JSON index, and serves the assets and scenes that the index
 * lists. Loading keeps the whole archive in memory, checks the index and only then adds the bundle
 * to a process-wide list, so scene searches don't find a rejected bundle. Entries are decompressed
 * when asked for, and decoded assets are kept by name and type until Unload. A failed load carries
 * its reason in the result; a failed read leaves it in lastError.
 */
#include "engine/bundle/AssetBundle.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>
#include <string_view>
#include <zip.h>

#include "engine/core/EscapedText.h"
#include "engine/json/JsonUtility.h"

namespace Engine
{

namespace
{

// Larger entries are refused rather than inflated into memory.
constexpr zip_uint64_t MaxEntrySize = zip_uint64_t{1} << 30;

// Weak pointers keep the list from prolonging a bundle's life; entries of dead bundles are removed
// by the next successful load or Unload.
std::vector<std::weak_ptr<AssetBundle>>& LoadedBundles()
{
    static std::vector<std::weak_ptr<AssetBundle>> bundles;
    return bundles;
}

std::string ZipErrorText(zip_error_t* error)
{
    return zip_error_strerror(error);
}

} // namespace

struct AssetBundle::Archive
{
    zip_t* zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

AssetBundle::~AssetBundle() = default;

BundleResult AssetBundle::LoadFromFile(const std::filesystem::path& file)
{
    // The error_code form reports a missing file through ec instead of throwing. An empty file
    // passes the read and is refused by LoadFromMemory.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in)
        return {nullptr, "bundle file " + file.string() + " could not be opened"};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return {nullptr, "bundle file " + file.string() + " could not be read"};
    return LoadFromMemory(std::move(bytes), file.string());
}

BundleResult AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes, std::string origin)
{
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
    bundle->origin = std::move(origin);
    bundle->bytes = std::move(bytes);
    auto fail = [&](const std::string& why) {
        return BundleResult{nullptr, "bundle " + bundle->origin + ": " + why};
    };
    if (bundle->bytes.empty())
        return fail("no data (an empty file or download)");

    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of the buffer here: libzip reads from bundle->bytes for as long as
    // the archive is open, so the vector must not change until then.
    zip_source_t* source = zip_source_buffer_create(bundle->bytes.data(), bundle->bytes.size(), 0, &error);
    if (!source)
    {
        const std::string text = ZipErrorText(&error);
        zip_error_fini(&error);
        return fail("archive could not be read: " + text);
    }
    // On success the archive takes over the source; on failure it still belongs to this function
    // and must be freed. ZIP_CHECKCONS adds consistency checks, so damage can show up here rather
    // than at the first read.
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
    {
        const std::string text = ZipErrorText(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return fail("not a readable bundle archive (truncated or damaged?): " + text);
    }
    zip_error_fini(&error);
    bundle->archive = std::make_unique<Archive>();
    bundle->archive->zip = zip;

    const auto indexBytes = bundle->ReadEntry(std::string(IndexEntry));
    if (!indexBytes)
        return fail(bundle->lastError);
    nlohmann::json index;
    try
    {
        // The nesting check runs before the parser sees the text, and a std::exception from either
        // becomes a failed load.
        JsonUtility::CheckNesting(
            std::string_view(reinterpret_cast<const char*>(indexBytes->data()), indexBytes->size()));
        index = nlohmann::json::parse(indexBytes->begin(), indexBytes->end());
    }
    catch (const std::exception& e)
    {
        return fail("index " + std::string(IndexEntry) + " is not valid JSON: " + EscapedText(e.what()));
    }
    if (!index.is_object() || !index.contains("name") || !index["name"].is_string())
        return fail("index " + std::string(IndexEntry) + " has no \"name\" text");
    bundle->name = index["name"].get<std::string>();

    // Shared by assets and scenes, so one entry can't serve as both.
    std::set<std::string> usedEntries;
    // Gives the problem as text, or nothing when the item is usable. Types are tested before get,
    // which throws on a mismatch and isn't inside a try block here.
    auto checkEntry = [&](const nlohmann::json& item, const std::string& what) -> std::optional<std::string>
    {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            item["name"].get<std::string>().empty() || !item.contains("entry") || !item["entry"].is_string())
            return what + " needs a \"name\" and an \"entry\" text";
        const std::string entry = item["entry"].get<std::string>();
        if (entry == IndexEntry)
            return what + " '" + item["name"].get<std::string>() + "' points at the index itself";
        if (!usedEntries.insert(entry).second)
            return "the index names entry '" + entry + "' twice";
        // Looking for the entry now makes a bad index fail the load and not some later asset
        // request.
        if (zip_name_locate(zip, entry.c_str(), ZIP_FL_ENC_GUESS) < 0)
            return what + " '" + item["name"].get<std::string>() + "' names entry '" + entry +
                   "', which the archive does not hold";
        return std::nullopt;
    };

    const nlohmann::json assets = index.value("assets", nlohmann::json::array());
    if (!assets.is_array())
        return fail("index \"assets\" must be a list");
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& item : assets)
    {
        if (auto problem = checkEntry(item, "asset"))
            return fail(*problem);
        if (!item.contains("type") || !item["type"].is_string() || item["type"].get<std::string>().empty())
            return fail("asset '" + item["name"].get<std::string>() + "' has no \"type\"");
        AssetEntry entry{item["name"].get<std::string>(), item["type"].get<std::string>(),
                         item["entry"].get<std::string>()};
        // Name and type together form the key: two assets named 'hit' are accepted if their types
        // differ and refused if they match.
        if (!seen.emplace(entry.Name, entry.Type).second)
            return fail("the index lists asset '" + entry.Name + "' of type " + entry.Type + " twice");
        bundle->assets.push_back(std::move(entry));
    }
    const nlohmann::json scenes = index.value("scenes", nlohmann::json::array());
    if (!scenes.is_array())
        return fail("index \"scenes\" must be a list");
    for (const auto& item : scenes)
    {
        if (auto problem = checkEntry(item, "scene"))
            return fail(*problem);
        if (!bundle->scenes.emplace(item["name"].get<std::string>(), item["entry"].get<std::string>()).second)
            return fail("the index lists scene '" + item["name"].get<std::string>() + "' twice");
    }

    // Reached only when the index checks have passed. New bundles go to the end, an order
    // FindLoadedScene relies on.
    auto& registry = LoadedBundles();
    std::erase_if(registry, [](const auto& weak) { return weak.expired(); });
    registry.push_back(bundle);
    return {bundle, {}};
}

// Decompresses one entry completely, or returns nothing and leaves the reason in lastError.
// Nothing is cached here, so each call reads the archive again.
std::optional<std::vector<std::uint8_t>> AssetBundle::ReadEntry(const std::string& entry)
{
    if (!archive)
    {
        lastError = "bundle " + origin + " is unloaded";
        return std::nullopt;
    }
    zip_t* zip = archive->zip;
    const zip_int64_t indexOfEntry = zip_name_locate(zip, entry.c_str(), ZIP_FL_ENC_GUESS);
    if (indexOfEntry < 0)
    {
        lastError = "the archive has no entry '" + entry + "'";
        return std::nullopt;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(indexOfEntry), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
    {
        lastError = "entry '" + entry + "' could not be examined: " + zip_strerror(zip);
        return std::nullopt;
    }
    // Checked before the buffer is allocated; exactly 1073741824 bytes still pass.
    if (stat.size > MaxEntrySize)
    {
        lastError = "entry '" + entry + "' is larger than " + std::to_string(MaxEntrySize) + " bytes";
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(indexOfEntry), 0);
    if (!file)
    {
        lastError = "entry '" + entry + "' could not be opened: " + zip_strerror(zip);
        return std::nullopt;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(stat.size));
    zip_int64_t total = 0;
    // One zip_fread may deliver less than asked, so reading goes on until the buffer is full, the
    // entry ends or an error occurs.
    while (total < static_cast<zip_int64_t>(data.size()))
    {
        const zip_int64_t n =
            zip_fread(file, data.data() + total, data.size() - static_cast<std::size_t>(total));
        if (n <= 0)
            break;
        total += n;
    }
    // Reading one byte more makes libzip finish the entry and check its CRC.
    std::uint8_t extra = 0;
    // Only 0 is accepted: 1 means that the entry is longer than stated, and -1 covers a read or
    // checksum error as well as a short entry.
    const zip_int64_t tail = total == static_cast<zip_int64_t>(data.size()) ? zip_fread(file, &extra, 1) : -1;
    const std::string fileError = zip_error_strerror(zip_file_get_error(file));
    zip_fclose(file);
    if (total != static_cast<zip_int64_t>(data.size()) || tail != 0)
    {
        lastError = "entry '" + entry + "' is damaged: " + fileError;
        return std::nullopt;
    }
    return data;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<std::string> names;
    for (const auto& asset : assets)
        if (std::find(names.begin(), names.end(), asset.Name) == names.end())
            names.push_back(asset.Name);
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const
{
    std::vector<std::string> names;
    for (const auto& [sceneName, entry] : scenes)
        names.push_back(sceneName);
    return names;
}

bool AssetBundle::Contains(std::string_view assetName) const
{
    return std::any_of(assets.begin(), assets.end(),
                       [&](const AssetEntry& a) { return a.Name == assetName; });
}

bool AssetBundle::HasScene(std::string_view sceneName) const
{
    return scenes.find(sceneName) != scenes.end();
}

// Gives the part after the last slash: 'levels/forest' becomes 'forest', a name without a slash is
// returned whole, and one ending in a slash gives an empty text.
std::string AssetBundle::MainAssetName() const
{
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The returned pointer leads into the loaded cache, so it must not be used after Unload. Asking
// again for the same name and type returns the same object without decoding; a failed decode isn't
// cached and is tried again.
const LoadedAsset* AssetBundle::LoadAssetOfType(std::string_view assetName, std::string_view typeName)
{
    lastError.clear();
    if (!archive)
    {
        lastError = "bundle " + origin + " is unloaded";
        return nullptr;
    }
    if (auto it = loaded.find(std::pair{std::string(assetName), std::string(typeName)}); it != loaded.end())
        return &it->second;
    const auto entry =
        std::find_if(assets.begin(), assets.end(),
                     [&](const AssetEntry& a) { return a.Name == assetName && a.Type == typeName; });
    if (entry == assets.end())
    {
        lastError = Contains(assetName)
                        ? "bundle " + origin + " has asset '" + std::string(assetName) +
                              "' but not of type " + std::string(typeName)
                        : "bundle " + origin + " has no asset '" + std::string(assetName) + "'";
        return nullptr;
    }
    const auto data = ReadEntry(entry->Entry);
    if (!data)
    {
        lastError = "bundle " + origin + ": " + lastError;
        return nullptr;
    }
    try
    {
        // The bytes last only for this call, so a decoder has to copy what it keeps, as AudioClip
        // does.
        LoadedAsset asset = AssetTypes::Decode({entry->Name, entry->Type, *data, origin});
        auto [it, inserted] = loaded.emplace(std::pair{entry->Name, entry->Type}, std::move(asset));
        return &it->second;
    }
    catch (const std::exception& e)
    {
        lastError = e.what();
        return nullptr;
    }
}

std::optional<std::string> AssetBundle::LoadSceneData(std::string_view sceneName)
{
    lastError.clear();
    // Scenes stay listed after Unload, so for an unloaded bundle it is ReadEntry that fails.
    const auto it = scenes.find(sceneName);
    if (it == scenes.end())
    {
        lastError = "bundle " + origin + " has no scene '" + std::string(sceneName) + "'";
        return std::nullopt;
    }
    const auto data = ReadEntry(it->second);
    if (!data)
    {
        lastError = "bundle " + origin + ": " + lastError;
        return std::nullopt;
    }
    return std::string(data->begin(), data->end());
}

// With true, loaded assets go through AssetTypes::Destroy; with false they are just dropped from
// the cache. Either way the bundle can't read entries afterwards.
void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    if (unloadAllLoadedObjects)
        for (const auto& [key, asset] : loaded)
            AssetTypes::Destroy(asset);
    loaded.clear();
    // Closed before the bytes are released, because libzip still points into them.
    archive.reset();
    bytes.clear();
    bytes.shrink_to_fit();
    std::erase_if(LoadedBundles(),
                  [this](const auto& weak)
                  {
                      auto bundle = weak.lock();
                      return !bundle || bundle.get() == this;
                  });
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoadedScene(std::string_view sceneName)
{
    const auto& registry = LoadedBundles();
    // Searches from the newest: if two loaded bundles hold scene 'menu', the one loaded last is
    // returned.
    for (auto it = registry.rbegin(); it != registry.rend(); ++it)
        if (auto bundle = it->lock(); bundle && !bundle->IsUnloaded() && bundle->HasScene(sceneName))
            return bundle;
    return nullptr;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::AllLoadedBundles()
{
    // The result holds strong pointers, so the bundles stay alive for as long as the caller keeps
    // it.
    std::vector<std::shared_ptr<AssetBundle>> result;
    for (const auto& weak : LoadedBundles())
        if (auto bundle = weak.lock(); bundle && !bundle->IsUnloaded())
            result.push_back(std::move(bundle));
    return result;
}

} // namespace Engine
