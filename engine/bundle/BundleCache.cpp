/*
 * Stores downloaded bundle bytes on disk, in one folder per address and one file per version hash.
 * Store writes a temporary file, flushes it, renames it to its final name and then deletes the
 * other versions, so a lookup by final name does not meet a half-written file. CachedFile is the
 * lookup that IsCached and Remove build on. Failures come back as text, an empty optional or a
 * bool.
 */
#include "engine/bundle/BundleCache.h"

#include <atomic>
#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace Engine
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* BundleExtension = ".bundle";

// Writes `bytes` to `file` and flushes them to the disk before returning.
bool WriteDurably(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    // write may accept fewer bytes than asked, so the loop continues from the first unwritten one.
    // Empty input skips it and leaves an empty file.
    while (written < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
        {
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // The sync result is kept apart so that the descriptor is closed even when fsync fails; both
    // must succeed.
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

BundleCache::BundleCache(fs::path folder)
    : folder(std::move(folder))
{
}

BundleCache& BundleCache::Default()
{
    // Starts with an empty path. SetDefaultFolder changes this same object, so references already
    // handed out see the new folder.
    static BundleCache cache{fs::path()};
    return cache;
}

void BundleCache::SetDefaultFolder(fs::path newFolder)
{
    Default().folder = std::move(newFolder);
}

fs::path BundleCache::AddressFolder(std::string_view address) const
{
    return folder / Hash128::Compute(address).ToString();
}

std::optional<fs::path> BundleCache::CachedFile(std::string_view address, const Hash128& version) const
{
    if (!HasFolder() || !version.IsValid())
        return std::nullopt;
    const fs::path file = AddressFolder(address) / (version.ToString() + BundleExtension);
    std::error_code ec;
    // With an error code, a missing file or a failed check counts as not cached instead of
    // throwing.
    if (!fs::is_regular_file(file, ec))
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
    fs::create_directories(dir, ec);
    if (ec)
        return "bundle cache folder " + dir.string() + " could not be created: " + ec.message();

    // Process id and counter keep temporary names apart between processes and between calls in one
    // process.
    static std::atomic<unsigned> counter = 0;
    const fs::path target = dir / (version.ToString() + BundleExtension);
    const fs::path temp =
        dir / (version.ToString() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (!WriteDurably(temp, bytes))
    {
        fs::remove(temp, ec);
        return "bundle cache file " + temp.string() + " could not be written (disk full or no permission?)";
    }
    // Both paths are in the same folder, so the rename stays on one file system and replaces an
    // existing target in one step.
    fs::rename(temp, target, ec);
    if (ec)
    {
        // A separate code keeps the rename error in ec for the message below.
        std::error_code ignored;
        fs::remove(temp, ignored);
        return "bundle cache file " + target.string() + " could not be put in place: " + ec.message();
    }
    // Records the readable address beside the hashed folder name. The lookup does not use it, and
    // a failed write does not fail the store.
    std::ofstream(dir / "address.txt", std::ios::trunc) << address << "\n";

    // Older versions of this address, and parts left by interrupted writes, are no longer needed.
    for (const auto& entry : fs::directory_iterator(dir, ec))
    {
        const fs::path p = entry.path();
        const std::string fileName = p.filename().string();
        // After storing version B over A, A's bundle goes while B's bundle and address.txt stay.
        const bool otherVersion = p.extension() == BundleExtension && p != target;
        const bool stalePart = fileName.find(".part-") != std::string::npos && p != temp;
        if (otherVersion || stalePart)
        {
            std::error_code ignored;
            fs::remove(p, ignored);
        }
    }
    // An empty string means success, even if an old file could not be removed.
    return {};
}

void BundleCache::Remove(std::string_view address, const Hash128& version)
{
    // Deletes just this version's file; the address folder and address.txt remain.
    if (auto file = CachedFile(address, version))
    {
        std::error_code ec;
        fs::remove(*file, ec);
    }
}

void BundleCache::RemoveAll(std::string_view address)
{
    if (!HasFolder())
        return;
    std::error_code ec;
    fs::remove_all(AddressFolder(address), ec);
}

bool BundleCache::Clear()
{
    if (!HasFolder())
        return true;
    std::error_code ec;
    // Removes the root folder too, which Store creates again when needed. A folder that does not
    // exist is no error, so the result is still true.
    fs::remove_all(folder, ec);
    return !ec;
}

} // namespace Engine
