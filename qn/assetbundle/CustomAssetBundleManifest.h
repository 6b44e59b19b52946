#pragma once
// The framework's own catalogue of the bundles of one platform: per bundle its
// direct dependencies, content hash (its cache version), file size and a
// platform flag.
//
// File: one gzip stream whose content is written column by column, integers
// little-endian: N (int32); N names; N dependency counts (int32); every
// dependency as the int32 position of its name; N hash texts (32 hex digits);
// N file sizes (int64); N by-platform bytes. A string is its UTF-8 byte count
// as a 7-bit-encoded integer followed by the bytes. Nothing else is stored;
// FileNameHash is recomputed when reading.
//
// Names are kept in lower case by the writer; lookups lower-case the name they
// are given and compare exactly.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qn/assetbundle/BundleHash.h"
#include "qn/assetbundle/FlatNameIndex.h"
#include "qn/assetbundle/HugePages.h"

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
    // A bundle's dependency names: views in an array the manifest keeps.
    class NameList
    {
    public:
        using value_type = std::string_view;
        using const_iterator = const std::string_view*;
        using iterator = const_iterator;
        using size_type = std::size_t;
        NameList() = default;
        NameList(const std::string_view* first, std::size_t count)
            : first(first)
            , count(count)
        {
        }
        const_iterator begin() const { return first; }
        const_iterator end() const { return first + count; }
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        std::string_view operator[](std::size_t i) const { return first[i]; }
        friend bool operator==(const NameList& a, const NameList& b)
        {
            return std::equal(a.begin(), a.end(), b.begin(), b.end());
        }

    private:
        const std::string_view* first = nullptr;
        std::size_t count = 0;
    };

    // Names are views of text the manifest keeps (see InfoMap): an Info read
    // from a manifest is valid while the manifest lives.
    struct Info
    {
        NameList Dependencies;
        BundleHash Hash;
        BundleHash FileNameHash;
        std::int64_t FileSize = 0;
        bool ByPlatform = false;
        friend bool operator==(const Info&, const Info&) = default;
    };

    // Entries in insertion order, found by exact name. The map keeps the text
    // of every name and dependency in a few large blocks that never move, so
    // the entries and dependency lists hold views of it (a dependency list
    // shares its names with the entries); a copy keeps text of its own.
    class InfoMap
    {
    public:
        using Entry = std::pair<std::string_view, Info>;
        InfoMap() = default;
        InfoMap(InfoMap&&) noexcept = default;
        InfoMap& operator=(InfoMap&&) noexcept = default;
        InfoMap(const InfoMap& other);
        InfoMap& operator=(const InfoMap& other);
        const Info* Find(std::string_view name) const;
        bool Contains(std::string_view name) const { return Find(name) != nullptr; }
        std::size_t size() const { return entries.size(); }
        bool empty() const { return entries.empty(); }
        auto begin() const { return entries.begin(); }
        auto end() const { return entries.end(); }
        const Entry& at(std::size_t i) const { return entries.at(i); }

    private:
        friend class CustomAssetBundleManifest;
        std::optional<std::size_t> Position(std::string_view name) const;
        // Appends an entry; answers false and changes nothing for a name already held.
        bool Insert(std::string_view name, Info info);
        void Clear();
        // A view of a kept copy of `text`; `reserve` sizes a new block for more to come.
        std::string_view Keep(std::string_view text, std::size_t reserve = 0);
        std::vector<Entry, HugePageAllocator<Entry>> entries;
        FlatNameIndex index; // positions in `entries`
        struct Block
        {
            std::unique_ptr<char[]> Bytes;
            std::size_t Used = 0;
            std::size_t Size = 0;
        };
        std::vector<Block> text;
        // Room for `count` names that stays where it is; a kept copy of a list of names.
        std::string_view* ReserveList(std::size_t count);
        NameList KeepList(std::span<const std::string_view> names);
        struct ListBlock
        {
            std::unique_ptr<std::string_view[]> Names;
            std::size_t Used = 0;
            std::size_t Size = 0;
        };
        std::vector<ListBlock> lists;
    };

    CustomAssetBundleManifest() = default;
    // Reads a manifest file's bytes; throws ManifestFormatError.
    explicit CustomAssetBundleManifest(std::span<const std::uint8_t> data);

    const InfoMap& InfoDic() const { return infoDic; }

    // Reads bytes into this manifest; on failure returns false with `error`
    // set and leaves the manifest empty.
    bool TryLoad(std::span<const std::uint8_t> data, std::string& error);

    // The entry's direct dependencies; throws std::out_of_range for an absent name.
    const NameList& GetDirectDependencies(std::string_view bundleName) const;
    // Every bundle the named one needs, each once, dependencies before their
    // dependents, without the bundle itself; empty for an absent name. A
    // dependency cycle ends the walk: the cycle is written to `cycle` (names in
    // walk order, the repeated name last) and logged. The walk is iterative,
    // so a chain of any length is fine.
    std::vector<std::string> GetAllDependencies(std::string_view bundleName,
                                                std::vector<std::string>* cycle = nullptr) const;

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
        struct Frame
        {
            std::uint32_t entry;
            std::uint32_t next; // the next edge to follow
            std::uint32_t end;
        };
        std::vector<Frame> stack;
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
    // Dependencies as entry positions, each resolved as the walk looks it up
    // (lower-cased); NoEntry for a name the manifest does not hold.
    struct Graph
    {
        static constexpr std::uint32_t NoEntry = NoDependencyEntry;
        std::vector<std::uint32_t> first; // edges of entry i: to[first[i]] ... to[first[i + 1] - 1]
        std::vector<std::uint32_t> to;
    };
    // Built while a manifest is read (the file stores dependencies as
    // positions already), otherwise on the first walk; dropped by Add. A
    // manifest is only read from one thread at a time (the loader's main thread).
    const Graph& DependencyGraph() const;
    void Load(std::span<const std::uint8_t> data);
    static InfoMap Parse(ManifestCodec::Reader& reader, Graph& graph);
    const Info* GetInfo(std::string_view bundleName) const;
    InfoMap infoDic;
    mutable std::shared_ptr<const Graph> graph;
};

} // namespace QN::AssetBundle
