#pragma once
// The framework's own catalogue of the bundles of one platform: per bundle its
// direct dependencies, content hash (its cache version), file size and a
// platform flag.
//
// File: one gzip stream whose content is written column by column, integers
// little-endian: N (int32); N names; N dependency counts (int32); every
// dependency as the int32 position of its name; N hash texts (32 hex digits);
// N file sizes (int64); N by-platform bytes. A string is its UTF-8 byte count
// as a 7-bit-encoded integer followed by the bytes. Nothing else is stored:
// the FileNameHash of an entry read from a file is computed from its name
// when its Info is made.
//
// Names are kept in lower case by the writer; lookups lower-case the name they
// are given and compare exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qn/assetbundle/BundleHash.h"
#include "qn/assetbundle/IndexIterator.h"
#include "qn/assetbundle/ManifestColumns.h"

namespace QN::AssetBundle
{
namespace ManifestCodec
{
class Reader;
}

// Reading bytes that are not a well-formed manifest; the message says what and where.
class ManifestFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CustomAssetBundleManifest
{
public:
    // A bundle's dependency names, as views of text the manifest keeps.
    class NameList
    {
    public:
        using const_iterator = IndexIterator<ManifestColumns, &ManifestColumns::DependencyName>;
        using value_type = std::string_view;
        using iterator = const_iterator;
        using size_type = std::size_t;
        NameList() = default;
        NameList(const ManifestColumns* columns, std::uint32_t first, std::uint32_t count)
            : columns(columns)
            , first(first)
            , count(count)
        {
        }
        const_iterator begin() const { return {columns, first}; }
        const_iterator end() const { return {columns, first + count}; }
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        std::string_view operator[](std::size_t i) const { return columns->DependencyName(first + i); }
        friend bool operator==(const NameList& a, const NameList& b)
        {
            return std::equal(a.begin(), a.end(), b.begin(), b.end());
        }

    private:
        const ManifestColumns* columns = nullptr;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    // One entry's fields, made when asked for. Its names are views of text the
    // manifest keeps: valid while the manifest lives and is not read into again.
    struct Info
    {
        NameList Dependencies;
        BundleHash Hash;
        BundleHash FileNameHash;
        std::int64_t FileSize = 0;
        bool ByPlatform = false;
        friend bool operator==(const Info&, const Info&) = default;
    };

    // Entries in insertion order, found by exact name. The fields are kept
    // column by column (see ManifestColumns); an entry's Info is made when
    // it is looked at, and the single-field accessors read one column only.
    class InfoMap
    {
    public:
        using Entry = std::pair<std::string_view, Info>;
        // Throws std::out_of_range past the end.
        Entry at(std::size_t i) const;
        using const_iterator = IndexIterator<InfoMap, &InfoMap::at>;
        using iterator = const_iterator;

        InfoMap();
        InfoMap(InfoMap&&) noexcept;
        InfoMap& operator=(InfoMap&&) noexcept;
        InfoMap(const InfoMap& other);
        InfoMap& operator=(const InfoMap& other);
        ~InfoMap();
        std::optional<Info> Find(std::string_view name) const;
        bool Contains(std::string_view name) const { return Position(name).has_value(); }
        std::size_t size() const { return columns ? columns->size() : 0; }
        bool empty() const { return size() == 0; }
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, size()}; }

        // One field of the entry at position `i` (< size()).
        std::string_view NameAt(std::size_t i) const { return columns->names[i]; }
        std::size_t DependencyCountAt(std::size_t i) const { return columns->DependencyCount(i); }
        std::int64_t FileSizeAt(std::size_t i) const { return columns->fileSizes[i]; }
        bool ByPlatformAt(std::size_t i) const { return columns->byPlatform[i] != 0; }

    private:
        friend class CustomAssetBundleManifest;
        Info InfoAt(std::size_t i) const;
        std::optional<std::size_t> Position(std::string_view name) const;
        void Clear();
        // The columns; a moved-from map reads as empty and makes new ones when changed.
        const ManifestColumns& Columns() const;
        ManifestColumns& MutableColumns();
        // On the heap, so that NameLists keep pointing at it when the map moves.
        std::unique_ptr<ManifestColumns> columns;
    };

    CustomAssetBundleManifest() = default;
    // Reads a manifest file's bytes; throws ManifestFormatError.
    explicit CustomAssetBundleManifest(std::span<const std::uint8_t> data);

    const InfoMap& InfoDic() const { return infoDic; }

    // Reads bytes into this manifest; on failure returns false with `error`
    // set and leaves the manifest empty.
    bool TryLoad(std::span<const std::uint8_t> data, std::string& error);

    // The entry's direct dependencies; throws std::out_of_range for an absent name.
    NameList GetDirectDependencies(std::string_view bundleName) const;
    // Every bundle the named one needs, each once, dependencies before their
    // dependents, without the bundle itself; empty for an absent name. A
    // dependency cycle ends the walk: the cycle is written to `cycle` (names in
    // walk order, the repeated name last) and logged. The walk is iterative,
    // so a chain of any length is fine.
    std::vector<std::string> GetAllDependencies(std::string_view bundleName,
                                                std::vector<std::string>* cycle = nullptr) const;

    // One entry on the path of a depth-first walk and the edges left to follow.
    struct WalkFrame
    {
        std::uint32_t entry;
        std::uint32_t next; // the next edge to follow
        std::uint32_t end;
    };
    // Repeated dependency walks over one manifest by entry position. The marks
    // of one walk are reused by the next, so a walk costs only what it visits
    // (the loader walks once per dependency of a request). The manifest must
    // not change while a walk object is in use.
    class DependencyWalk
    {
    public:
        explicit DependencyWalk(const CustomAssetBundleManifest& manifest);
        // The positions GetAllDependencies lists for the entry at `position`,
        // into `out` (emptied first). On a cycle answers false, with the cycle's
        // positions (the repeated one last) in `cycle` when given.
        bool From(std::uint32_t position, std::vector<std::uint32_t>& out,
                  std::vector<std::uint32_t>* cycle = nullptr);

    private:
        const CustomAssetBundleManifest& manifest;
        std::vector<std::uint32_t> marks; // per entry: == stamp on the path, == stamp + 1 done
        std::uint32_t stamp = 0;
        std::vector<WalkFrame> stack;
    };
    // A dependency cycle anywhere in the manifest (names, the repeated one
    // last), or empty when there is none. One pass over every entry.
    std::vector<std::string> FindCycle() const;
    // The direct dependencies of the entry at `position` as entry positions
    // (NoDependencyEntry for a name the manifest does not hold).
    static constexpr std::uint32_t NoDependencyEntry = UINT32_MAX;
    std::span<const std::uint32_t> DependencyPositions(std::uint32_t position) const;
    // The entry position of a name (lower-cased as every lookup), if held.
    std::optional<std::uint32_t> PositionOf(std::string_view bundleName) const;
    BundleHash GetAssetBundleHash(std::string_view bundleName) const;
    BundleHash GetAssetBundleFileNameHash(std::string_view bundleName) const;
    std::int64_t GetAssetBundleFileSize(std::string_view bundleName) const;
    bool GetAssetBundleByPlayformFlag(std::string_view bundleName) const;
    std::vector<std::string> GetAllAssetBundles() const;

    // Adds an entry (FileNameHash stays zero); throws std::invalid_argument for a name already held.
    void Add(std::string_view bundleName, const std::vector<std::string>& dependencies, BundleHash hash,
             std::int64_t fileSize, bool byPlatform);
    // The file's bytes (gzip).
    std::vector<std::uint8_t> Serialize() const;
    // Creates or overwrites the file; throws std::runtime_error naming it.
    void Save(const std::string& filePath) const;

    // The hash of "_{" + name + "}_" (the name as given).
    static BundleHash GetAssetBunldeFileNameHash(std::string_view assetBundleName);

private:
    // Dependencies as entry positions, each resolved as a lookup would
    // (lower-cased); NoEntry for a name the manifest does not hold. The
    // edges of entry i are to[first[i]] ... to[first[i + 1] - 1], with `first`
    // the entries' dependency ranges.
    struct Graph
    {
        static constexpr std::uint32_t NoEntry = NoDependencyEntry;
        bool storedAreTargets = false; // the stored references are the targets (`to` unused)
        std::vector<std::uint32_t> to;
    };
    struct GraphView
    {
        const std::uint32_t* first;
        const std::uint32_t* to;
    };
    // Made while a manifest is read (the file stores dependencies as
    // positions already), otherwise on the first walk; dropped by Add. A
    // manifest is only read from one thread at a time (the loader's main thread).
    GraphView DependencyGraph() const;
    void Load(std::span<const std::uint8_t> data);
    static InfoMap Parse(ManifestCodec::Reader& reader, Graph& graph);
    InfoMap infoDic;
    mutable std::shared_ptr<const Graph> graph;
};

} // namespace QN::AssetBundle
