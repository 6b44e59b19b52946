#pragma once
// Downloaded bundles kept on disk, keyed by address and version hash.
//
// Layout: <folder>/<hash of address>/<version>.bundle, plus "address.txt" with
// the address for people looking at the folder. A file is written under a
// temporary name and renamed into place only when complete, so a cut download
// or a crash mid-write never leaves an entry that claims to be complete.
// Storing a version removes the older versions of that address.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/bundle/Hash128.h"

namespace Engine
{

class BundleCache
{
public:
    explicit BundleCache(std::filesystem::path folder);

    // The cache the bundle requests use by default. Its folder is set by the
    // application at start-up (<persistent data>/BundleCache).
    static BundleCache& Default();
    static void SetDefaultFolder(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return folder; }
    bool HasFolder() const { return !folder.empty(); }

    // Answered from the disk alone; an invalid (all-zero) version is never cached.
    bool IsCached(std::string_view address, const Hash128& version) const;
    std::optional<std::filesystem::path> CachedFile(std::string_view address, const Hash128& version) const;
    // Writes atomically; returns an error text, empty on success.
    std::string Store(std::string_view address, const Hash128& version, std::span<const std::uint8_t> bytes);
    void Remove(std::string_view address, const Hash128& version);
    void RemoveAll(std::string_view address);
    // Removes every cached bundle; returns false when something could not be removed.
    bool Clear();

private:
    std::filesystem::path AddressFolder(std::string_view address) const;
    std::filesystem::path folder;
};

} // namespace Engine
