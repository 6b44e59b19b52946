/*
 * Keeps bundles on disk without an in-memory index, so lookups ask the file system. CachedFile is
 * the gate that IsCached and Remove go through, and it yields a path only for a regular file
 * reached without links. Store checks the folders, writes a temporary file, renames it into place
 * and only then sweeps out older versions, so a failed write leaves the previous version usable.
 * An empty folder path turns lookups into misses and makes Store return an error text.
 */
#include "engine/bundle/BundleCache.h"

#include <atomic>
#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "engine/storage/PrivateFiles.h"

namespace Engine
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* BundleExtension = ".bundle";

// Every part of the cache below its parent, the cache folder itself
// included, must be a real folder: a planted link never receives a bundle or
// has an unrelated file removed through it.
std::string RefuseLinks(const fs::path& folder, const fs::path& path)
{
    // A bare relative folder such as "BundleCache" has an empty parent path, so "." stands in as
    // the starting point of the check. An empty result means no objection.
    return Storage::CheckNoLinks(folder.parent_path().empty() ? fs::path(".") : folder.parent_path(), path);
}

} // namespace

BundleCache::BundleCache(fs::path folder)
    : folder(std::move(folder))
{
}

BundleCache& BundleCache::Default()
{
    // Starts without a folder, so nothing is found or stored until SetDefaultFolder runs. That
    // call only changes the path; files under an earlier folder stay where they are.
    static BundleCache cache{fs::path()};
    return cache;
}

void BundleCache::SetDefaultFolder(fs::path newFolder)
{
    Default().folder = std::move(newFolder);
}

fs::path BundleCache::AddressFolder(std::string_view address) const
{
    // Hashing turns the address into one fixed-length hexadecimal name, so slashes or ".." in it
    // cannot shape the path.
    return folder / Hash128::Compute(address).ToString();
}

std::optional<fs::path> BundleCache::CachedFile(std::string_view address, const Hash128& version) const
{
    if (!HasFolder() || !version.IsValid())
        return std::nullopt;
    const fs::path file = AddressFolder(address) / (version.ToString() + BundleExtension);
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link at the file name does not count as a
    // regular file; RefuseLinks covers the folders above it. A missing file ends here too.
    if (fs::symlink_status(file, ec).type() != fs::file_type::regular || !RefuseLinks(folder, file).empty())
        return std::nullopt;
    return file;
}

bool BundleCache::IsCached(std::string_view address, const Hash128& version) const
{
    return CachedFile(address, version).has_value();
}

std::string BundleCache::Store(std::string_view address, const Hash128& version,
                               std::span<const std::uint8_t> bytes)
{
    if (!HasFolder())
        return "the bundle cache has no folder (the application sets it at start-up)";
    if (!version.IsValid())
        return "a bundle without a version hash is not cached: " + std::string(address);
    const fs::path dir = AddressFolder(address);
    std::error_code ec;
    if (std::string refused = Storage::CreateRealFolders(
            folder.parent_path().empty() ? fs::path(".") : folder.parent_path(), dir);
        !refused.empty())
        return "bundle cache folder " + dir.string() + " is not used: " + refused;

    static std::atomic<unsigned> counter = 0;
    const fs::path target = dir / (version.ToString() + BundleExtension);
    // The process id separates processes and the counter separates calls within one, so two
    // writers never share a temporary file: process 41 starts with "<version>.part-41-0".
    const fs::path temp =
        dir / (version.ToString() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (std::string failed = Storage::WriteFileNoFollow(temp, bytes, true); !failed.empty())
    {
        if (fs::symlink_status(temp, ec).type() == fs::file_type::regular)
            fs::remove(temp, ec);
        return "bundle cache file " + temp.string() + " could not be written: " + failed;
    }
    // Both names lie in the same folder, so the rename stays on one file system and replaces an
    // existing file of this version in one step.
    fs::rename(temp, target, ec);
    if (ec)
    {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return "bundle cache file " + target.string() + " could not be put in place: " + ec.message();
    }
    const std::string addressLine = std::string(address) + "\n";
    if (std::string failed = Storage::WriteFileNoFollow(
            dir / "address.txt",
            std::span(reinterpret_cast<const std::uint8_t*>(addressLine.data()), addressLine.size()));
        !failed.empty())
        return "bundle " + std::string(address) + " is cached, but its address.txt is not: " + failed;

    // Older versions of this address, and parts left by interrupted writes, are no longer needed.
    for (const auto& entry : fs::directory_iterator(dir, ec))
    {
        const fs::path p = entry.path();
        const std::string fileName = p.filename().string();
        // With target "b.bundle", an old "a.bundle" matches here and "a.part-41-0" matches the
        // next test, while "address.txt" matches neither and stays.
        const bool otherVersion = p.extension() == BundleExtension && p != target;
        const bool stalePart = fileName.find(".part-") != std::string::npos && p != temp;
        if (otherVersion || stalePart)
        {
            std::error_code ignored;
            fs::remove(p, ignored);
        }
    }
    return {};
}

void BundleCache::Remove(std::string_view address, const Hash128& version)
{
    if (auto file = CachedFile(address, version))
    {
        std::error_code ec;
        fs::remove(*file, ec);
    }
}

void BundleCache::RemoveAll(std::string_view address)
{
    // Without the folder test, an empty path would make the address folder relative to the working
    // directory and delete there.
    if (!HasFolder() || !RefuseLinks(folder, AddressFolder(address)).empty())
        return;
    std::error_code ec;
    fs::remove_all(AddressFolder(address), ec);
}

bool BundleCache::Clear()
{
    if (!HasFolder())
        return true;
    std::error_code ec;
    // The cache folder itself goes too. One that does not exist is no error, so clearing twice
    // still returns true.
    fs::remove_all(folder, ec);
    return !ec;
}

} // namespace Engine
