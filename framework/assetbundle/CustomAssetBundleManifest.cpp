/*
 * Holds the list of bundles with their dependencies, hashes, sizes and flags, and reads and writes
 * it as gzip data. The format is stored by column: the entry count, all names, all dependency
 * counts, all dependency indexes, then hashes, sizes and flags. Load and Serialize must therefore
 * walk the entries in the same order. Entries sit in a vector with a name index beside it, and a
 * dependency is stored as its position in that vector. Queries go through a lower-cased lookup,
 * and GetAllDependencies walks the graph from there.
 */
#include "framework/assetbundle/CustomAssetBundleManifest.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <unordered_set>

#include <fmt/format.h>

#include "devtools/log/QNDebug.h"
#include "framework/assetbundle/AssetBundleLog.h"
#include "framework/assetbundle/ManifestCodec.h"
#include "framework/assetbundle/NameUtil.h"
#include "framework/config/BasicConfig.h"

namespace QN::AssetBundle
{
namespace
{

using NameUtil::ToLower;

// Bytes every entry needs at least: name length, dependency count, hash text, size, flag.
constexpr std::size_t MinEntryBytes = 1 + 4 + 1 + 32 + 8 + 1;

// Without a configuration instance, debug mode counts as off.
bool IsDebugMode()
{
    const QN::BasicConfig* config = QN::BasicConfig::Instance();
    return config != nullptr && config->IsDebugMode();
}

// Value of each hexadecimal digit (either case); 0xff for any other byte.
constexpr std::array<std::uint8_t, 256> HexDigitValues = []
{
    std::array<std::uint8_t, 256> values{};
    // Bytes that are not digits keep a value with its high four bits set, which a real digit, at
    // most 15, never has.
    values.fill(0xff);
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 6; ++c)
    {
        values['a' + c] = static_cast<std::uint8_t>(10 + c);
        values['A' + c] = static_cast<std::uint8_t>(10 + c);
    }
    return values;
}();

// A hash text of exactly 32 hexadecimal digits, most significant first. A
// table lookup per digit with one check at the end: the digits of a hash are
// random, so a branch per digit class would mispredict often.
std::optional<BundleHash> ParseHashText(std::string_view text)
{
    if (text.size() != 32)
        return std::nullopt;
    std::uint8_t seen = 0;
    const auto word = [&](std::size_t from)
    {
        std::uint64_t value = 0;
        for (std::size_t i = from; i < from + 16; ++i)
        {
            const std::uint8_t digit = HexDigitValues[static_cast<unsigned char>(text[i])];
            // Collects the bits of all digits, so a single invalid byte leaves a mark that the
            // check after both words finds.
            seen |= digit;
            // Each digit adds four bits, so 16 digits fill the 64-bit word exactly. "1f" gives 1,
            // then 1 * 16 + 15 = 31.
            value = (value << 4) | (digit & 0x0f);
        }
        return value;
    };
    const std::uint64_t high = word(0);
    const std::uint64_t low = word(16);
    if ((seen & 0xf0) != 0)
        return std::nullopt;
    return BundleHash{high, low};
}

// The file-name hash, building its text in `scratch` so that a caller hashing
// many names reuses one buffer.
BundleHash FileNameHash(std::string_view name, std::string& scratch)
{
    // The name is wrapped before hashing, so "ui/title" is hashed as "_{ui/title}_".
    scratch.assign("_{").append(name).append("}_");
    return BundleHash::Compute(std::string_view(scratch));
}

} // namespace

std::optional<std::size_t> CustomAssetBundleManifest::InfoMap::Position(std::string_view name) const
{
    // The index works with positions and reads the names from the entries, so both have to change
    // together.
    return index.Find(name, [this](std::size_t i) -> std::string_view { return entries[i].first; });
}

const CustomAssetBundleManifest::Info* CustomAssetBundleManifest::InfoMap::Find(std::string_view name) const
{
    const auto position = Position(name);
    return position ? &entries[*position].second : nullptr;
}

bool CustomAssetBundleManifest::InfoMap::Insert(std::string name, Info info)
{
    if (Position(name))
        return false;
    // The entry has to be in the vector first, because the index reads its name from there.
    entries.emplace_back(std::move(name), std::move(info));
    try
    {
        index.Insert(entries.back().first, entries.size() - 1,
                     [this](std::size_t i) -> std::string_view { return entries[i].first; });
    }
    catch (...)
    {
        // If the index cannot grow, the entry is taken out again, so the map is left as it was
        // before the call.
        entries.pop_back();
        throw;
    }
    return true;
}

void CustomAssetBundleManifest::InfoMap::Clear()
{
    entries.clear();
    index.Clear();
}

CustomAssetBundleManifest::CustomAssetBundleManifest(std::span<const std::uint8_t> data)
{
    Load(data);
}

// Only format errors become a false result with a message. Others, such as running out of memory,
// still reach the caller, and the error text is untouched on success.
bool CustomAssetBundleManifest::TryLoad(std::span<const std::uint8_t> data, std::string& error)
{
    try
    {
        Load(data);
        return true;
    }
    catch (const ManifestFormatError& e)
    {
        error = e.what();
        return false;
    }
}

void CustomAssetBundleManifest::Load(std::span<const std::uint8_t> data)
{
    // The old content goes first, so a failed load leaves an empty manifest and not the previous
    // one.
    infoDic.Clear();
    const std::vector<std::uint8_t> content = ManifestCodec::Gunzip(data);
    ManifestCodec::Reader reader(content);

    const std::int32_t count = reader.Int32("the entry count");
    if (count < 0)
        throw ManifestFormatError(fmt::format("manifest: negative entry count {}", count));
    const auto n = static_cast<std::size_t>(count);
    // Checked before memory is reserved, so a damaged count cannot ask for a huge block. An entry
    // needs at least 47 bytes: with 470 bytes left, 10 entries pass and 11 are refused.
    if (n > reader.Remaining() / MinEntryBytes)
        throw ManifestFormatError(
            fmt::format("manifest: the entry count {} promises more entries than the {} bytes left can hold",
                        n, reader.Remaining()));

    // Entries are built aside and become visible only once every field has read.
    InfoMap loaded;
    loaded.entries.reserve(n);
    loaded.index.Reserve(n);
    const auto nameAt = [&loaded](std::size_t i) -> std::string_view { return loaded.entries[i].first; };

    const bool debugMode = IsDebugMode();
    const auto started = std::chrono::steady_clock::now();
    std::string scratch;
    for (std::size_t i = 0; i < n; ++i)
    {
        // The reader's text is copied into a string, because the unpacked content lives only until
        // this method returns.
        auto& [name, info] = loaded.entries.emplace_back(std::string(reader.String("a bundle name")), Info{});
        info.FileNameHash = FileNameHash(name, scratch);
    }
    if (debugMode)
    {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        QN::QNDebug::Log(fmt::format("CreateFileNameHash:{}ms", ms));
    }
    // A repeated name fails the read, but only after every other field has read.
    const std::optional<std::size_t> duplicate = loaded.index.InsertAll(n, nameAt);

    std::vector<std::uint32_t> dependencyCounts(n);
    std::size_t totalDependencies = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::int32_t dependencyCount = reader.Int32("a dependency count");
        if (dependencyCount < 0)
            throw ManifestFormatError(fmt::format("manifest: negative dependency count {} for \"{}\"",
                                                  dependencyCount, loaded.entries[i].first));
        totalDependencies += static_cast<std::size_t>(dependencyCount);
        // Each index takes four bytes, so 100 bytes left allow at most 25 in total. Testing the
        // running sum after every addition keeps it small, and dividing avoids an overflow that
        // multiplying could cause.
        if (totalDependencies > reader.Remaining() / 4)
            throw ManifestFormatError(fmt::format(
                "manifest: the dependency counts promise more entries than the {} bytes left can hold",
                reader.Remaining()));
        dependencyCounts[i] = static_cast<std::uint32_t>(dependencyCount);
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        auto& [name, info] = loaded.entries[i];
        info.Dependencies.reserve(dependencyCounts[i]);
        for (std::uint32_t k = 0; k < dependencyCounts[i]; ++k)
        {
            // All names are read by now, so an index may point to an entry further down the list.
            // It is turned into the name here, and the position is not kept.
            const std::int32_t at = reader.Int32("a dependency index");
            if (at < 0 || static_cast<std::size_t>(at) >= n)
                throw ManifestFormatError(fmt::format(
                    "manifest: dependency index {} of \"{}\" is outside the {} names", at, name, n));
            info.Dependencies.emplace_back(loaded.entries[static_cast<std::size_t>(at)].first);
        }
    }
    for (auto& [name, info] : loaded.entries)
    {
        const std::string_view text = reader.String("a hash");
        const auto hash = ParseHashText(text);
        if (!hash)
            throw ManifestFormatError(
                fmt::format("manifest: the hash of \"{}\" is not 32 hexadecimal digits: \"{}\"", name, text));
        info.Hash = *hash;
    }
    for (auto& [name, info] : loaded.entries)
        info.FileSize = reader.Int64("a file size");
    for (auto& [name, info] : loaded.entries)
        info.ByPlatform = reader.Bool("a by-platform flag");

    if (duplicate)
        throw ManifestFormatError(
            fmt::format("manifest: the bundle name \"{}\" appears twice", loaded.entries[*duplicate].first));
    // The only place where the new entries become visible, reached after all checks have passed.
    infoDic = std::move(loaded);
}

const CustomAssetBundleManifest::Info* CustomAssetBundleManifest::GetInfo(std::string_view bundleName) const
{
    // Only the requested name is lowered, so an entry is found only if its stored name is in lower
    // case.
    return infoDic.Find(ToLower(bundleName));
}

const std::vector<std::string>&
CustomAssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const
{
    const Info* info = GetInfo(bundleName);
    // An unknown name throws here, whereas the hash, size and flag getters return a default value.
    // The returned reference is valid only while the entry stays in place.
    if (info == nullptr)
        throw std::out_of_range(fmt::format("manifest: no bundle named \"{}\"", bundleName));
    return info->Dependencies;
}

// Walks depth first and adds a name after its own dependencies, so the result is a usable loading
// order. If a needs b and c, and both need d, the result is d, b, c. The starting bundle is left
// out, and names the manifest does not list are skipped.
std::vector<std::string> CustomAssetBundleManifest::GetAllDependencies(std::string_view bundleName,
                                                                       std::vector<std::string>* cycle) const
{
    std::vector<std::string> result;
    std::unordered_set<std::string> added;
    std::vector<std::string> path; // names being walked, for cycle detection
    std::unordered_set<std::string> onPath;
    bool cycleFound = false;

    const std::string start = ToLower(bundleName);
    // The lambda receives itself as a parameter because it cannot refer to its own name to
    // recurse.
    auto walk = [&](auto& self, const std::string& name) -> void
    {
        const Info* info = infoDic.Find(name);
        if (info == nullptr)
            return;
        path.push_back(name);
        onPath.insert(name);
        for (const std::string& dependency : info->Dependencies)
        {
            // Once a cycle is found, the outer levels stop at their next dependency too. Names on
            // the path are still added while the walk unwinds, so the result then covers only part
            // of the graph.
            if (cycleFound)
                break;
            const std::string key = ToLower(dependency);
            if (onPath.contains(key))
            {
                cycleFound = true;
                // Starts at the first visit of the repeated name: with the path a, b, c and a
                // dependency on b, the report reads b -> c -> b.
                std::vector<std::string> loop(std::find(path.begin(), path.end(), key), path.end());
                loop.push_back(key);
                AssetBundleLog::Error(
                    fmt::format("Dependency cycle: {}", fmt::join(loop.begin(), loop.end(), " -> ")));
                if (cycle != nullptr)
                    *cycle = std::move(loop);
                break;
            }
            if (!added.contains(key))
                self(self, key);
        }
        // Taken off the path when its walk ends, so reaching a bundle twice by separate routes is
        // not mistaken for a cycle.
        onPath.erase(name);
        path.pop_back();
        if (name != start && infoDic.Contains(name) && added.insert(name).second)
            result.push_back(name);
    };
    walk(walk, start);
    return result;
}

BundleHash CustomAssetBundleManifest::GetAssetBundleHash(std::string_view bundleName) const
{
    // An unlisted bundle gives the default hash, so callers that need to know whether it exists
    // should use GetInfo.
    const Info* info = GetInfo(bundleName);
    return info ? info->Hash : BundleHash{};
}

BundleHash CustomAssetBundleManifest::GetAssetBundleFileNameHash(std::string_view bundleName) const
{
    const Info* info = GetInfo(bundleName);
    return info ? info->FileNameHash : BundleHash{};
}

std::int64_t CustomAssetBundleManifest::GetAssetBundleFileSize(std::string_view bundleName) const
{
    const Info* info = GetInfo(bundleName);
    return info ? info->FileSize : 0;
}

bool CustomAssetBundleManifest::GetAssetBundleByPlayformFlag(std::string_view bundleName) const
{
    const Info* info = GetInfo(bundleName);
    return info ? info->ByPlatform : false;
}

std::vector<std::string> CustomAssetBundleManifest::GetAllAssetBundles() const
{
    // Names come in stored order, which is also the order of the positions that Serialize writes.
    std::vector<std::string> names;
    names.reserve(infoDic.size());
    for (const auto& [name, info] : infoDic)
        names.push_back(name);
    return names;
}

void CustomAssetBundleManifest::Add(std::string bundleName, std::vector<std::string> dependencies,
                                    BundleHash hash, std::int64_t fileSize, bool byPlatform)
{
    // The file-name hash stays at its default for an entry added this way; Load computes it from
    // the name.
    Info info{std::move(dependencies), hash, BundleHash{}, fileSize, byPlatform};
    // Copied because the name is moved into the map, while the error text still needs it.
    const std::string name = bundleName;
    if (!infoDic.Insert(std::move(bundleName), std::move(info)))
        throw std::invalid_argument(fmt::format("manifest: bundle \"{}\" is already listed", name));
}

// Writes the columns in the order Load reads them, so a change to one method needs the same change
// in the other.
std::vector<std::uint8_t> CustomAssetBundleManifest::Serialize() const
{
    ManifestCodec::Writer out;
    out.Int32(static_cast<std::int32_t>(infoDic.size()));
    for (const auto& [name, info] : infoDic)
        out.String(name);
    for (const auto& [name, info] : infoDic)
        out.Int32(static_cast<std::int32_t>(info.Dependencies.size()));
    for (const auto& [name, info] : infoDic)
        for (const std::string& dependency : info.Dependencies)
        {
            // A dependency is written as its position: if "ui/common" is the third entry, the
            // value is 2. A name that is not listed becomes -1, which Load refuses, so
            // dependencies should be added as entries too.
            const auto position = infoDic.Position(dependency);
            out.Int32(position ? static_cast<std::int32_t>(*position) : -1);
        }
    for (const auto& [name, info] : infoDic)
        out.String(info.Hash.ToString());
    for (const auto& [name, info] : infoDic)
        out.Int64(info.FileSize);
    for (const auto& [name, info] : infoDic)
        out.Bool(info.ByPlatform);
    return ManifestCodec::Gzip(out.Bytes());
}

void CustomAssetBundleManifest::Save(const std::string& filePath) const
{
    // Done before the file is opened, because opening empties an existing file; an exception here
    // leaves the old one intact.
    const std::vector<std::uint8_t> bytes = Serialize();
    std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error(fmt::format("manifest: cannot create \"{}\"", filePath));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check has to come after it to notice a write that
    // fails late.
    file.close();
    if (!file)
        throw std::runtime_error(fmt::format("manifest: writing \"{}\" failed", filePath));
}

BundleHash CustomAssetBundleManifest::GetAssetBunldeFileNameHash(std::string_view assetBundleName)
{
    std::string text;
    // Hashes the name exactly as given, without lowering it and without looking at any loaded
    // manifest.
    return FileNameHash(assetBundleName, text);
}

} // namespace QN::AssetBundle
