#include "framework/assetbundle/CustomAssetBundleManifest.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <unordered_set>

#include <fmt/format.h>

#include "app/config/BasicConfig.h"
#include "engine/core/Log.h"
#include "framework/assetbundle/AssetBundleLog.h"
#include "framework/assetbundle/ManifestCodec.h"
#include "framework/assetbundle/NameUtil.h"

namespace QN::AssetBundle
{
namespace
{

using NameUtil::ToLower;

// Bytes every entry needs at least: name length, dependency count, hash text, size, flag.
constexpr std::size_t MinEntryBytes = 1 + 4 + 1 + 32 + 8 + 1;

bool IsDebugMode()
{
    const QN::BasicConfig* config = QN::BasicConfig::Instance();
    return config != nullptr && config->IsDebugMode();
}

} // namespace

const CustomAssetBundleManifest::Info* CustomAssetBundleManifest::InfoMap::Find(std::string_view name) const
{
    const auto found = index.find(std::string(name));
    return found == index.end() ? nullptr : &entries[found->second].second;
}

bool CustomAssetBundleManifest::InfoMap::Insert(std::string name, Info info)
{
    if (!index.emplace(name, entries.size()).second)
        return false;
    entries.emplace_back(std::move(name), std::move(info));
    return true;
}

void CustomAssetBundleManifest::InfoMap::Clear()
{
    entries.clear();
    index.clear();
}

CustomAssetBundleManifest::CustomAssetBundleManifest(std::span<const std::uint8_t> data)
{
    Load(data);
}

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
    infoDic.Clear();
    const std::vector<std::uint8_t> content = ManifestCodec::Gunzip(data);
    ManifestCodec::Reader reader(content);

    const std::int32_t count = reader.Int32("the entry count");
    if (count < 0)
        throw ManifestFormatError(fmt::format("manifest: negative entry count {}", count));
    const auto n = static_cast<std::size_t>(count);
    if (n > reader.Remaining() / MinEntryBytes)
        throw ManifestFormatError(
            fmt::format("manifest: the entry count {} promises more entries than the {} bytes left can hold",
                        n, reader.Remaining()));

    const bool debugMode = IsDebugMode();
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> names;
    std::vector<Info> records(n);
    names.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        names.emplace_back(reader.String("a bundle name"));
        records[i].FileNameHash = GetAssetBunldeFileNameHash(names.back());
    }
    if (debugMode)
    {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        Engine::Log::Info("CreateFileNameHash:{}ms", ms);
    }

    std::size_t totalDependencies = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::int32_t dependencyCount = reader.Int32("a dependency count");
        if (dependencyCount < 0)
            throw ManifestFormatError(
                fmt::format("manifest: negative dependency count {} for \"{}\"", dependencyCount, names[i]));
        totalDependencies += static_cast<std::size_t>(dependencyCount);
        if (totalDependencies > reader.Remaining() / 4)
            throw ManifestFormatError(fmt::format(
                "manifest: the dependency counts promise more entries than the {} bytes left can hold",
                reader.Remaining()));
        records[i].Dependencies.resize(static_cast<std::size_t>(dependencyCount));
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::string& dependency : records[i].Dependencies)
        {
            const std::int32_t at = reader.Int32("a dependency index");
            if (at < 0 || static_cast<std::size_t>(at) >= n)
                throw ManifestFormatError(fmt::format(
                    "manifest: dependency index {} of \"{}\" is outside the {} names", at, names[i], n));
            dependency = names[static_cast<std::size_t>(at)];
        }
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::string_view text = reader.String("a hash");
        const auto hash = BundleHash::Parse(text);
        if (!hash)
            throw ManifestFormatError(fmt::format(
                "manifest: the hash of \"{}\" is not 32 hexadecimal digits: \"{}\"", names[i], text));
        records[i].Hash = *hash;
    }
    for (std::size_t i = 0; i < n; ++i)
        records[i].FileSize = reader.Int64("a file size");
    for (std::size_t i = 0; i < n; ++i)
        records[i].ByPlatform = reader.Bool("a by-platform flag");

    for (std::size_t i = 0; i < n; ++i)
    {
        if (infoDic.Contains(names[i]))
        {
            const std::string duplicate = names[i];
            infoDic.Clear();
            throw ManifestFormatError(
                fmt::format("manifest: the bundle name \"{}\" appears twice", duplicate));
        }
        infoDic.Insert(std::move(names[i]), std::move(records[i]));
    }
}

const CustomAssetBundleManifest::Info* CustomAssetBundleManifest::GetInfo(std::string_view bundleName) const
{
    return infoDic.Find(ToLower(bundleName));
}

const std::vector<std::string>&
CustomAssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const
{
    const Info* info = GetInfo(bundleName);
    if (info == nullptr)
        throw std::out_of_range(fmt::format("manifest: no bundle named \"{}\"", bundleName));
    return info->Dependencies;
}

std::vector<std::string> CustomAssetBundleManifest::GetAllDependencies(std::string_view bundleName,
                                                                       std::vector<std::string>* cycle) const
{
    std::vector<std::string> result;
    std::unordered_set<std::string> added;
    std::vector<std::string> path; // names being walked, for cycle detection
    std::unordered_set<std::string> onPath;
    bool cycleFound = false;

    const std::string start = ToLower(bundleName);
    auto walk = [&](auto& self, const std::string& name) -> void
    {
        const Info* info = infoDic.Find(name);
        if (info == nullptr)
            return;
        path.push_back(name);
        onPath.insert(name);
        for (const std::string& dependency : info->Dependencies)
        {
            if (cycleFound)
                break;
            const std::string key = ToLower(dependency);
            if (onPath.contains(key))
            {
                cycleFound = true;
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
    std::vector<std::string> names;
    names.reserve(infoDic.size());
    for (const auto& [name, info] : infoDic)
        names.push_back(name);
    return names;
}

void CustomAssetBundleManifest::Add(std::string bundleName, std::vector<std::string> dependencies,
                                    BundleHash hash, std::int64_t fileSize, bool byPlatform)
{
    Info info{std::move(dependencies), hash, BundleHash{}, fileSize, byPlatform};
    const std::string name = bundleName;
    if (!infoDic.Insert(std::move(bundleName), std::move(info)))
        throw std::invalid_argument(fmt::format("manifest: bundle \"{}\" is already listed", name));
}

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
            const auto found = infoDic.index.find(dependency);
            out.Int32(found == infoDic.index.end() ? -1 : static_cast<std::int32_t>(found->second));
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
    const std::vector<std::uint8_t> bytes = Serialize();
    std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error(fmt::format("manifest: cannot create \"{}\"", filePath));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        throw std::runtime_error(fmt::format("manifest: writing \"{}\" failed", filePath));
}

BundleHash CustomAssetBundleManifest::GetAssetBunldeFileNameHash(std::string_view assetBundleName)
{
    std::string text;
    text.reserve(assetBundleName.size() + 4);
    text.append("_{").append(assetBundleName).append("}_");
    return BundleHash::Compute(std::string_view(text));
}

} // namespace QN::AssetBundle
