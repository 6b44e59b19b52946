#include "qn/assetbundle/CustomAssetBundleManifest.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "qn/assetbundle/AssetBundleLog.h"
#include "qn/assetbundle/ManifestCodec.h"
#include "qn/assetbundle/NameUtil.h"
#include "qn/config/BasicConfig.h"
#include "qn/log/QNDebug.h"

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

// Value of each hexadecimal digit (either case); 0xff for any other byte.
constexpr std::array<std::uint8_t, 256> HexDigitValues = []
{
    std::array<std::uint8_t, 256> values{};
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
// Out of line: inlined into the long read loop its digits spill to the stack.
[[gnu::noinline]] std::optional<BundleHash> ParseHashText(std::string_view text)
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
            seen |= digit;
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
    scratch.assign("_{").append(name).append("}_");
    return BundleHash::Compute(std::string_view(scratch));
}

} // namespace

std::optional<std::size_t> CustomAssetBundleManifest::InfoMap::Position(std::string_view name) const
{
    return index.Find(name, [this](std::size_t i) -> std::string_view { return entries[i].first; });
}

const CustomAssetBundleManifest::Info* CustomAssetBundleManifest::InfoMap::Find(std::string_view name) const
{
    const auto position = Position(name);
    return position ? &entries[*position].second : nullptr;
}

std::string_view CustomAssetBundleManifest::InfoMap::Keep(std::string_view kept, std::size_t reserve)
{
    if (text.empty() || text.back().Size - text.back().Used < kept.size())
    {
        const std::size_t size = std::max({kept.size(), reserve, std::size_t{4096}});
        text.push_back({std::make_unique_for_overwrite<char[]>(size), 0, size});
        AdviseHugePages(text.back().Bytes.get(), size);
    }
    Block& block = text.back();
    char* at = block.Bytes.get() + block.Used;
    std::copy(kept.begin(), kept.end(), at);
    block.Used += kept.size();
    return {at, kept.size()};
}

CustomAssetBundleManifest::InfoMap::InfoMap(const InfoMap& other)
    : index(other.index)
{
    std::size_t bytes = 0;
    for (const auto& [name, info] : other.entries)
        bytes += name.size();
    entries.reserve(other.entries.size());
    for (const auto& [name, info] : other.entries)
        entries.emplace_back(Keep(name, bytes), info);
    // Dependencies that name entries view this copy's entry names; others get text of their own.
    std::vector<std::string_view> names;
    for (auto& [name, info] : entries)
    {
        names.clear();
        for (const std::string_view dependency : info.Dependencies)
        {
            const auto position = other.Position(dependency);
            names.push_back(position ? entries[*position].first : Keep(dependency));
        }
        info.Dependencies = KeepList(names);
    }
}

std::string_view* CustomAssetBundleManifest::InfoMap::ReserveList(std::size_t count)
{
    if (lists.empty() || lists.back().Size - lists.back().Used < count)
    {
        const std::size_t size = std::max(count, std::size_t{1024});
        lists.push_back({std::make_unique_for_overwrite<std::string_view[]>(size), 0, size});
        AdviseHugePages(lists.back().Names.get(), size * sizeof(std::string_view));
    }
    ListBlock& block = lists.back();
    std::string_view* at = block.Names.get() + block.Used;
    block.Used += count;
    return at;
}

CustomAssetBundleManifest::NameList
CustomAssetBundleManifest::InfoMap::KeepList(std::span<const std::string_view> names)
{
    if (names.empty())
        return {};
    std::string_view* at = ReserveList(names.size());
    std::copy(names.begin(), names.end(), at);
    return {at, names.size()};
}

CustomAssetBundleManifest::InfoMap& CustomAssetBundleManifest::InfoMap::operator=(const InfoMap& other)
{
    if (this != &other)
        *this = InfoMap(other);
    return *this;
}

bool CustomAssetBundleManifest::InfoMap::Insert(std::string_view name, Info info)
{
    if (Position(name))
        return false;
    entries.emplace_back(Keep(name), std::move(info));
    try
    {
        index.Insert(entries.back().first, entries.size() - 1,
                     [this](std::size_t i) -> std::string_view { return entries[i].first; });
    }
    catch (...)
    {
        entries.pop_back();
        throw;
    }
    return true;
}

void CustomAssetBundleManifest::InfoMap::Clear()
{
    entries.clear();
    index.Clear();
    text.clear();
    lists.clear();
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
    graph.reset();
    {
        // The content streams through a small window, its size taken from the
        // gzip trailer. Stream errors come before content errors, as when the
        // content is read whole first.
        ManifestCodec::Inflater source(data);
        ManifestCodec::Reader reader(source, source.ClaimedSize());
        try
        {
            auto built = std::make_shared<Graph>();
            InfoMap loaded = Parse(reader, *built);
            source.Drain();
            if (source.ClaimWasExact())
            {
                infoDic = std::move(loaded);
                graph = std::move(built);
                return;
            }
        }
        catch (const ManifestFormatError&)
        {
            source.Drain();
            if (source.ClaimWasExact())
                throw;
        }
    }
    // The trailer did not tell the content's size, which the bounds need: read it whole.
    const ManifestCodec::Content content = ManifestCodec::Gunzip(data);
    ManifestCodec::Reader reader(content.Bytes());
    auto built = std::make_shared<Graph>();
    infoDic = Parse(reader, *built);
    graph = std::move(built);
}

CustomAssetBundleManifest::InfoMap CustomAssetBundleManifest::Parse(ManifestCodec::Reader& reader,
                                                                    Graph& graph)
{
    const std::int32_t count = reader.Int32("the entry count");
    if (count < 0)
        throw ManifestFormatError(fmt::format("manifest: negative entry count {}", count));
    const auto n = static_cast<std::size_t>(count);
    if (n > reader.Remaining() / MinEntryBytes)
        throw ManifestFormatError(
            fmt::format("manifest: the entry count {} promises more entries than the {} bytes left can hold",
                        n, reader.Remaining()));

    // Entries are built aside and become visible only once every field has read.
    // The columns are read into compact arrays and every entry is written once,
    // at the end: a pass per column over the large entries would stream them
    // through memory five times.
    InfoMap loaded;
    // Names are copied into one block as they are read (the content passes
    // through a window). Where each starts in it: dependencies at random
    // positions read this small array instead of the large entries.
    std::vector<std::uint32_t> nameStart(n + 1);
    std::size_t nameBytes = 0;
    std::size_t nameRoom = std::min(reader.Remaining(), n * 32);
    auto nameText = std::make_unique_for_overwrite<char[]>(nameRoom);
    AdviseHugePages(nameText.get(), nameRoom);
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::string_view read = reader.String("a bundle name");
        if (read.size() > ManifestCodec::MaxNameBytes)
            throw ManifestFormatError(
                fmt::format("manifest: bundle name {} is {} bytes long, more than the {} allowed", i,
                            read.size(), ManifestCodec::MaxNameBytes));
        if (!IsValidUtf8(read))
            throw ManifestFormatError(fmt::format("manifest: bundle name {} (\"{}\") is not valid UTF-8", i,
                                                  NameUtil::Printable(read)));
        if (nameRoom - nameBytes < read.size())
        {
            nameRoom = std::max(nameRoom * 2, nameBytes + read.size());
            auto larger = std::make_unique_for_overwrite<char[]>(nameRoom);
            std::copy_n(nameText.get(), nameBytes, larger.get());
            nameText = std::move(larger);
        }
        std::copy(read.begin(), read.end(), nameText.get() + nameBytes);
        nameStart[i] = static_cast<std::uint32_t>(nameBytes);
        nameBytes += read.size();
    }
    nameStart[n] = static_cast<std::uint32_t>(nameBytes);
    const char* const base = nameText.get();
    loaded.text.push_back({std::move(nameText), nameBytes, nameRoom});
    const auto nameAt = [base, &nameStart](std::size_t i)
    { return std::string_view(base + nameStart[i], nameStart[i + 1] - nameStart[i]); };
    // A repeated name fails the read, but only after every other field has read.
    const std::optional<std::size_t> duplicate = loaded.index.InsertAll(n, nameAt);

    std::vector<std::uint32_t> dependencyCounts(n);
    std::size_t totalDependencies = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::int32_t dependencyCount = reader.Int32("a dependency count");
        if (dependencyCount < 0)
            throw ManifestFormatError(
                fmt::format("manifest: negative dependency count {} for \"{}\"", dependencyCount, nameAt(i)));
        if (static_cast<std::size_t>(dependencyCount) > n)
            throw ManifestFormatError(
                fmt::format("manifest: \"{}\" lists {} dependencies, more than the {} entries", nameAt(i),
                            dependencyCount, n));
        totalDependencies += static_cast<std::size_t>(dependencyCount);
        if (totalDependencies > reader.Remaining() / 4)
            throw ManifestFormatError(fmt::format(
                "manifest: the dependency counts promise more entries than the {} bytes left can hold",
                reader.Remaining()));
        dependencyCounts[i] = static_cast<std::uint32_t>(dependencyCount);
    }
    // Every dependency list in one array: no allocation per entry.
    std::string_view* const dependencyNames =
        totalDependencies > 0 ? loaded.ReserveList(totalDependencies) : nullptr;
    // The walks' graph: the stored indices are positions already, as a
    // lookup of the named entry gives them for names kept in lower case.
    graph.first.resize(n + 1);
    graph.to.resize(totalDependencies);
    {
        std::uint32_t at = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            graph.first[i] = at;
            at += dependencyCounts[i];
        }
        graph.first[n] = at;
    }
    // The indices are read and checked first, each kept in its slot for now;
    // then each slot becomes its name, with the starts of names a few slots
    // ahead already fetched (the indices point anywhere in the name list).
    {
        std::size_t used = 0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::uint32_t k = 0; k < dependencyCounts[i]; ++k, ++used)
            {
                const std::int32_t at = reader.Int32("a dependency index");
                if (at < 0 || static_cast<std::size_t>(at) >= n)
                    throw ManifestFormatError(fmt::format(
                        "manifest: dependency index {} of \"{}\" is outside the {} names", at, nameAt(i), n));
                dependencyNames[used] = std::string_view(base, static_cast<std::size_t>(at));
                graph.to[used] = static_cast<std::uint32_t>(at);
            }
    }
    constexpr std::size_t ResolveAhead = 16;
    for (std::size_t j = 0; j < totalDependencies; ++j)
    {
        if (j + ResolveAhead < totalDependencies)
            __builtin_prefetch(&nameStart[dependencyNames[j + ResolveAhead].size()]);
        dependencyNames[j] = nameAt(dependencyNames[j].size());
    }
    std::vector<BundleHash> hashes(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::string_view text = reader.String("a hash");
        const auto hash = ParseHashText(text);
        if (!hash)
            throw ManifestFormatError(fmt::format(
                "manifest: the hash of \"{}\" is not 32 hexadecimal digits: \"{}\"", nameAt(i), text));
        hashes[i] = *hash;
    }
    std::vector<std::int64_t> fileSizes(n);
    for (std::size_t i = 0; i < n; ++i)
        fileSizes[i] = reader.Int64("a file size");
    // The flags are the last column: each entry is written as its flag is read.
    const bool debugMode = IsDebugMode();
    const auto started = std::chrono::steady_clock::now();
    std::string scratch;
    loaded.entries.reserve(n);
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::string_view name = nameAt(i);
        const bool byPlatform = reader.Bool("a by-platform flag");
        loaded.entries.emplace_back(name,
                                    Info{NameList(dependencyNames + used, dependencyCounts[i]), hashes[i],
                                         FileNameHash(name, scratch), fileSizes[i], byPlatform});
        used += dependencyCounts[i];
    }
    if (debugMode)
    {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        QN::QNDebug::Log(fmt::format("CreateFileNameHash:{}ms", ms));
    }

    if (duplicate)
        throw ManifestFormatError(
            fmt::format("manifest: the bundle name \"{}\" appears twice", nameAt(*duplicate)));
    // A lookup lower-cases the name: a dependency on a name with capitals
    // leads where its lower-case form is, or nowhere.
    std::vector<std::uint32_t> leadsTo;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::string_view name = nameAt(i);
        if (std::none_of(name.begin(), name.end(),
                         [](char c)
                         { return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80; }))
            continue;
        const std::string lower = ToLower(name);
        if (lower == name)
            continue;
        if (leadsTo.empty())
        {
            leadsTo.resize(n);
            for (std::size_t k = 0; k < n; ++k)
                leadsTo[k] = static_cast<std::uint32_t>(k);
        }
        const auto position = loaded.Position(lower);
        leadsTo[i] = position ? static_cast<std::uint32_t>(*position) : Graph::NoEntry;
    }
    if (!leadsTo.empty())
        for (std::uint32_t& to : graph.to)
            to = leadsTo[to];
    return loaded;
}

const CustomAssetBundleManifest::Info* CustomAssetBundleManifest::GetInfo(std::string_view bundleName) const
{
    return infoDic.Find(ToLower(bundleName));
}

const CustomAssetBundleManifest::NameList&
CustomAssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const
{
    const Info* info = GetInfo(bundleName);
    if (info == nullptr)
        throw std::out_of_range(fmt::format("manifest: no bundle named \"{}\"", bundleName));
    return info->Dependencies;
}

std::optional<std::uint32_t> CustomAssetBundleManifest::PositionOf(std::string_view bundleName) const
{
    const auto position = infoDic.Position(ToLower(bundleName));
    if (!position)
        return std::nullopt;
    return static_cast<std::uint32_t>(*position);
}

const CustomAssetBundleManifest::Graph& CustomAssetBundleManifest::DependencyGraph() const
{
    if (graph)
        return *graph;
    auto built = std::make_shared<Graph>();
    built->first.reserve(infoDic.size() + 1);
    for (const auto& [name, info] : infoDic)
    {
        built->first.push_back(static_cast<std::uint32_t>(built->to.size()));
        for (const std::string_view dependency : info.Dependencies)
            built->to.push_back(PositionOf(dependency).value_or(Graph::NoEntry));
    }
    built->first.push_back(static_cast<std::uint32_t>(built->to.size()));
    graph = std::move(built);
    return *graph;
}

std::span<const std::uint32_t> CustomAssetBundleManifest::DependencyPositions(std::uint32_t position) const
{
    const Graph& g = DependencyGraph();
    if (position + 1 >= g.first.size())
        return {};
    return std::span(g.to).subspan(g.first[position], g.first[position + 1] - g.first[position]);
}

CustomAssetBundleManifest::DependencyWalk::DependencyWalk(const CustomAssetBundleManifest& manifest)
    : manifest(manifest)
    , marks(manifest.InfoDic().size(), 0)
{
}

bool CustomAssetBundleManifest::DependencyWalk::From(std::uint32_t position, std::vector<std::uint32_t>& out,
                                                     std::vector<std::uint32_t>* cycle)
{
    out.clear();
    const Graph& g = manifest.DependencyGraph();
    if (position >= marks.size())
        return true;
    if (stamp >= UINT32_MAX - 2)
    {
        std::fill(marks.begin(), marks.end(), 0);
        stamp = 0;
    }
    stamp += 2;
    const std::uint32_t onPath = stamp;
    const std::uint32_t done = stamp + 1;
    const std::uint32_t* const first = g.first.data();
    const std::uint32_t* const to = g.to.data();
    std::uint32_t* const mark = marks.data();
    stack.clear();
    stack.push_back({position, first[position], first[position + 1]});
    mark[position] = onPath;
    while (!stack.empty())
    {
        Frame& top = stack.back();
        std::uint32_t dependency = Graph::NoEntry;
        // Past the edges that lead nowhere new (most of them in a dense graph).
        while (top.next < top.end)
        {
            const std::uint32_t next = to[top.next++];
            if (next != Graph::NoEntry && mark[next] != done)
            {
                dependency = next;
                break;
            }
        }
        if (dependency == Graph::NoEntry)
        {
            const std::uint32_t finished = top.entry;
            mark[finished] = done;
            stack.pop_back();
            if (!stack.empty())
                out.push_back(finished);
            continue;
        }
        if (mark[dependency] == onPath)
        {
            if (cycle != nullptr)
            {
                cycle->clear();
                auto from = std::find_if(stack.begin(), stack.end(),
                                         [dependency](const Frame& f) { return f.entry == dependency; });
                for (; from != stack.end(); ++from)
                    cycle->push_back(from->entry);
                cycle->push_back(dependency);
            }
            return false;
        }
        mark[dependency] = onPath;
        stack.push_back({dependency, first[dependency], first[dependency + 1]});
    }
    return true;
}

std::vector<std::string> CustomAssetBundleManifest::FindCycle() const
{
    const Graph& g = DependencyGraph();
    enum : std::uint8_t
    {
        Unvisited,
        OnPath,
        Done
    };
    std::vector<std::uint8_t> state(infoDic.size(), Unvisited);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack; // entry, next edge
    for (std::uint32_t root = 0; root < state.size(); ++root)
    {
        if (state[root] != Unvisited)
            continue;
        state[root] = OnPath;
        stack.assign(1, {root, g.first[root]});
        while (!stack.empty())
        {
            auto& [entry, next] = stack.back();
            if (next == g.first[entry + 1])
            {
                state[entry] = Done;
                stack.pop_back();
                continue;
            }
            const std::uint32_t dependency = g.to[next++];
            if (dependency == Graph::NoEntry || state[dependency] == Done)
                continue;
            if (state[dependency] == OnPath)
            {
                std::vector<std::string> cycle;
                auto from =
                    std::find_if(stack.begin(), stack.end(),
                                 [dependency](const auto& frame) { return frame.first == dependency; });
                for (; from != stack.end(); ++from)
                    cycle.emplace_back(infoDic.at(from->first).first);
                cycle.emplace_back(infoDic.at(dependency).first);
                return cycle;
            }
            state[dependency] = OnPath;
            stack.emplace_back(dependency, g.first[dependency]);
        }
    }
    return {};
}

std::vector<std::string> CustomAssetBundleManifest::GetAllDependencies(std::string_view bundleName,
                                                                       std::vector<std::string>* cycle) const
{
    std::vector<std::string> result;
    const auto start = PositionOf(bundleName);
    if (!start)
        return result;
    DependencyWalk walk(*this);
    std::vector<std::uint32_t> positions;
    std::vector<std::uint32_t> loop;
    const bool acyclic = walk.From(*start, positions, &loop);
    result.reserve(positions.size());
    for (const std::uint32_t position : positions)
        result.emplace_back(infoDic.at(position).first);
    if (!acyclic)
    {
        std::vector<std::string> names;
        for (const std::uint32_t position : loop)
            names.emplace_back(infoDic.at(position).first);
        AssetBundleLog::Error(
            fmt::format("Dependency cycle: {}", fmt::join(names.begin(), names.end(), " -> ")));
        if (cycle != nullptr)
            *cycle = std::move(names);
    }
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
        names.emplace_back(name);
    return names;
}

void CustomAssetBundleManifest::Add(std::string_view bundleName, const std::vector<std::string>& dependencies,
                                    BundleHash hash, std::int64_t fileSize, bool byPlatform)
{
    if (!IsValidUtf8(bundleName))
        throw std::invalid_argument(
            fmt::format("manifest: bundle name \"{}\" is not valid UTF-8", NameUtil::Printable(bundleName)));
    for (const std::string& dependency : dependencies)
        if (!IsValidUtf8(dependency))
            throw std::invalid_argument(
                fmt::format("manifest: dependency \"{}\" of \"{}\" is not valid UTF-8",
                            NameUtil::Printable(dependency), NameUtil::Printable(bundleName)));
    if (infoDic.Contains(bundleName))
        throw std::invalid_argument(fmt::format("manifest: bundle \"{}\" is already listed", bundleName));
    std::vector<std::string_view> names;
    names.reserve(dependencies.size());
    for (const std::string& dependency : dependencies)
    {
        const auto position = infoDic.Position(dependency);
        names.push_back(position ? infoDic.entries[*position].first : infoDic.Keep(dependency));
    }
    Info info{infoDic.KeepList(names), hash, BundleHash{}, fileSize, byPlatform};
    graph.reset();
    infoDic.Insert(bundleName, std::move(info));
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
        for (const std::string_view dependency : info.Dependencies)
        {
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
    return FileNameHash(assetBundleName, text);
}

} // namespace QN::AssetBundle
