#pragma once
// What a manifest holds, one array per field: per entry its name (in a name
// table), dependency range, content hash, file size and platform flag.
// Dependencies are 4-byte references: an entry position, or a name kept
// aside for a dependency that was no entry when it was added. No entry owns
// an allocation, so a million entries are a handful of large arrays.
#include <cstdint>
#include <string_view>
#include <vector>

#include "qn/assetbundle/BundleHash.h"
#include "qn/assetbundle/FlatNameIndex.h"
#include "qn/assetbundle/HugePages.h"
#include "qn/assetbundle/NameTable.h"

namespace QN::AssetBundle
{

struct ManifestColumns
{
    template <typename T> using Column = std::vector<T, HugePageAllocator<T>>;
    // Marks a dependency reference into `otherNames` instead of an entry position.
    static constexpr std::uint32_t OtherName = 0x8000'0000u;

    NameTable names;      // entry i is called names[i]
    NameTable otherNames; // dependency names that named no entry when added
    FlatNameIndex index;  // entry positions by exact name
    Column<std::uint32_t> dependencyStart = Column<std::uint32_t>(1, 0); // entry i: [start[i], start[i + 1])
    Column<std::uint32_t> dependencies;
    Column<BundleHash> hashes;
    Column<std::int64_t> fileSizes;
    Column<std::uint8_t> byPlatform;
    // Entries [0, readEntries) came from a file, which gives them file-name
    // hashes; entries added later have none.
    std::size_t readEntries = 0;

    std::size_t size() const { return hashes.size(); }
    std::string_view DependencyName(std::size_t k) const
    {
        const std::uint32_t reference = dependencies[k];
        return (reference & OtherName) != 0 ? otherNames[reference & ~OtherName] : names[reference];
    }
    std::size_t DependencyCount(std::size_t i) const { return dependencyStart[i + 1] - dependencyStart[i]; }
};

} // namespace QN::AssetBundle
