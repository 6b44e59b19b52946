/*
 * Reads, queries, extends and writes the gzip-packed list of bundles with their dependencies,
 * hashes, sizes and flags. Load inflates the data and Parse fills one array per field, so an entry
 * is a position shared by all the columns, and a name index leads from a name to that position.
 * Next to the stored dependencies there is a graph of target positions, which Parse prepares, Add
 * discards and DependencyGraph rebuilds on demand. The dependency walks run on that graph with a
 * stack of their own instead of recursion. Queries by bundle name go through PositionOf, which
 * lower-cases the name, while InfoMap itself compares names exactly.
 */
#include "qn/assetbundle/CustomAssetBundleManifest.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "qn/assetbundle/AssetBundleLog.h"
#include "qn/assetbundle/ManifestCodec.h"
#include "qn/assetbundle/NameUtil.h"

namespace QN::AssetBundle
{
namespace
{

using NameUtil::ToLower;

// Bytes every entry needs at least: name length, dependency count, hash text, size, flag.
constexpr std::size_t MinEntryBytes = 1 + 4 + 1 + 32 + 8 + 1;

// Multiplying by EveryByte repeats a small value in all eight bytes, so TopBits is 0x80 in each.
constexpr std::uint64_t EveryByte = 0x0101010101010101u;
constexpr std::uint64_t TopBits = EveryByte * 0x80;

// Eight bytes of text as one word, the first byte lowest.
std::uint64_t Word(const char* text)
{
    std::uint64_t x;
    // Copying the bytes lets `text` have any alignment.
    std::memcpy(&x, text, sizeof x);
    if constexpr (std::endian::native == std::endian::big)
        x = __builtin_bswap64(x);
    return x;
}

// The top bit of every byte of `x` in [low, high]; valid for bytes below 0x80.
constexpr std::uint64_t BytesWithin(std::uint64_t x, std::uint8_t low, std::uint8_t high)
{
    // The first sum reaches 0x80 when the byte is at least `low`, the second when it is above
    // `high`. For '0' to '9', the byte '9' (0x39) gives 0x89 and 0x7f and is inside; ':' (0x3a)
    // gives 0x8a and 0x80 and is outside. Bytes below 0x80 cannot carry into their neighbour,
    // hence the limit on the input.
    return (x + EveryByte * (0x80 - low)) & ~(x + EveryByte * (0x7f - high)) & TopBits;
}

// Eight hexadecimal digits (either case) as a 32-bit value, the first digit
// most significant, all eight bytes checked at once; a byte that is no digit
// sets its top bit in `bad`. The digits of a hash are random, so a branch per
// digit class would mispredict often.
std::uint32_t HexWord(const char* text, std::uint64_t& bad)
{
    const std::uint64_t x = Word(text);
    const std::uint64_t digit = BytesWithin(x, '0', '9');
    // Setting bit 0x20 turns 'A' to 'F' into 'a' to 'f', so one range check serves both cases.
    const std::uint64_t letter = BytesWithin(x | EveryByte * 0x20, 'a', 'f');
    // Bytes from 0x80 up are marked bad on their own account, because the range checks cannot be
    // relied on for them.
    bad |= (x & TopBits) | (~(digit | letter) & TopBits);
    // The low four bits of a digit are its value; a letter needs 9 more: 'a' is 0x61, so 1 + 9 =
    // 10. The shift turns the top-bit mark into a 1 in the same byte.
    const std::uint64_t nibbles = (x & EveryByte * 0x0f) + (letter >> 7) * 9;
    // Byte i holds digit i: pair them, then put the first pair highest.
    const std::uint64_t pairs =
        ((nibbles & 0x000f000f000f000fu) << 4) | ((nibbles >> 8) & 0x000f000f000f000fu);
    // The pairs lie 16 bits apart with the first one lowest, so they are put together in reverse:
    // "12ab34cd" yields 0x12ab34cd.
    return static_cast<std::uint32_t>((pairs & 0xff) << 24 | ((pairs >> 16) & 0xff) << 16 |
                                      ((pairs >> 32) & 0xff) << 8 | ((pairs >> 48) & 0xff));
}

// Whether a name holds an ASCII capital or a byte above 0x7f: only such a
// name can differ from its lower-case form. Eight bytes at a time.
bool MayHaveCapitals(std::string_view name)
{
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8)
    {
        const std::uint64_t x = Word(name.data() + i);
        seen |= (x & TopBits) | BytesWithin(x, 'A', 'Z');
    }
    // The last bytes, up to seven, are tested singly, since a whole word would read past the end
    // of the name.
    for (; i < name.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(name[i]);
        seen |= (c >= 'A' && c <= 'Z') || c >= 0x80;
    }
    return seen != 0;
}

// A hash text of exactly 32 hexadecimal digits, most significant first, as
// its two halves; false for any other text. Halves in registers, not an
// optional in memory: the read loop stores them straight into the column.
bool ParseHashText(std::string_view text, std::uint64_t& high, std::uint64_t& low)
{
    // The length check comes first because the reads below touch exactly 32 bytes.
    if (text.size() != 32)
        return false;
    // Errors of all four words gather here and are tested once at the end. The halves are written
    // even when the answer is false, so a caller must not use them then.
    std::uint64_t bad = 0;
    const char* p = text.data();
    high = std::uint64_t{HexWord(p, bad)} << 32 | HexWord(p + 8, bad);
    low = std::uint64_t{HexWord(p + 16, bad)} << 32 | HexWord(p + 24, bad);
    return bad == 0;
}

// The file-name hash, building its text in `scratch` so that a caller hashing
// many names reuses one buffer.
BundleHash FileNameHash(std::string_view name, std::string& scratch)
{
    // The hashed text is the name between "_{" and "}_": "ui" is hashed as "_{ui}_". assign drops
    // the previous name but lets the buffer be used again.
    scratch.assign("_{").append(name).append("}_");
    return BundleHash::Compute(std::string_view(scratch));
}

// Follows the edges of `frame` past those that lead nowhere new (to no entry,
// or to one marked `done`) and answers the next one's target, or NoEntry when
// none is left.
template <typename Mark>
std::uint32_t NextOpenEdge(CustomAssetBundleManifest::WalkFrame& frame, const std::uint32_t* to,
                           const Mark* mark, Mark done)
{
    // The position in a local: a store to the frame each step could alias `to`.
    std::uint32_t edge = frame.next;
    std::uint32_t target = CustomAssetBundleManifest::NoDependencyEntry;
    while (edge < frame.end)
    {
        const std::uint32_t next = to[edge++];
        // An edge to an entry on the current path is not skipped. The callers need to see it, as
        // it is how they recognise a cycle.
        if (next != CustomAssetBundleManifest::NoDependencyEntry && mark[next] != done)
        {
            target = next;
            break;
        }
    }
    // Storing the position means that, once the walk returns to this frame, it goes on behind the
    // edge just followed; each edge is looked at once per frame.
    frame.next = edge;
    return target;
}

} // namespace

CustomAssetBundleManifest::InfoMap::InfoMap()
    : columns(std::make_unique<ManifestColumns>())
{
}

// Moving leaves the source without columns, which is why Position, Columns and MutableColumns each
// deal with a null pointer.
CustomAssetBundleManifest::InfoMap::InfoMap(InfoMap&& other) noexcept = default;
CustomAssetBundleManifest::InfoMap&
CustomAssetBundleManifest::InfoMap::operator=(InfoMap&& other) noexcept = default;
CustomAssetBundleManifest::InfoMap::~InfoMap() = default;

// Copies the columns themselves, so a later change to one map does not show in the other. A
// moved-from source gives an empty map.
CustomAssetBundleManifest::InfoMap::InfoMap(const InfoMap& other)
    : columns(other.columns ? std::make_unique<ManifestColumns>(*other.columns)
                            : std::make_unique<ManifestColumns>())
{
}

CustomAssetBundleManifest::InfoMap& CustomAssetBundleManifest::InfoMap::operator=(const InfoMap& other)
{
    // The copy is finished before the move assignment, so if copying throws, this map keeps its
    // old content.
    if (this != &other)
        *this = InfoMap(other);
    return *this;
}

std::optional<std::size_t> CustomAssetBundleManifest::InfoMap::Position(std::string_view name) const
{
    if (!columns)
        return std::nullopt;
    // The index is given a way to fetch the name at a position; the names themselves live in the
    // column. The comparison is exact, with no change of case.
    return columns->index.Find(name, [this](std::size_t i) { return columns->names[i]; });
}

CustomAssetBundleManifest::Info CustomAssetBundleManifest::InfoMap::InfoAt(std::size_t i) const
{
    const ManifestColumns& c = *columns;
    std::string scratch;
    // The dependency list refers to the columns by pointer, start and count. The file-name hash is
    // computed on each call, and only for entries that came from Parse; those appended by Add get
    // an empty hash.
    return Info{NameList(&c, c.dependencyStart[i], static_cast<std::uint32_t>(c.DependencyCount(i))),
                c.hashes[i], i < c.readEntries ? FileNameHash(c.names[i], scratch) : BundleHash{},
                c.fileSizes[i], c.byPlatform[i] != 0};
}

std::optional<CustomAssetBundleManifest::Info>
CustomAssetBundleManifest::InfoMap::Find(std::string_view name) const
{
    const auto position = Position(name);
    if (!position)
        return std::nullopt;
    return InfoAt(*position);
}

CustomAssetBundleManifest::InfoMap::Entry CustomAssetBundleManifest::InfoMap::at(std::size_t i) const
{
    // The bounds check is here because InfoAt indexes the columns without one.
    if (i >= size())
        throw std::out_of_range(fmt::format("manifest: no entry {} of {}", i, size()));
    return {NameAt(i), InfoAt(i)};
}

const ManifestColumns& CustomAssetBundleManifest::InfoMap::Columns() const
{
    // A shared empty set of columns stands in for a moved-from map, so readers need no null check.
    static const ManifestColumns none;
    return columns ? *columns : none;
}

ManifestColumns& CustomAssetBundleManifest::InfoMap::MutableColumns()
{
    if (!columns)
        columns = std::make_unique<ManifestColumns>();
    return *columns;
}

void CustomAssetBundleManifest::InfoMap::Clear()
{
    columns = std::make_unique<ManifestColumns>();
}

CustomAssetBundleManifest::CustomAssetBundleManifest(std::span<const std::uint8_t> data)
{
    Load(data);
}

// Turns a format error into false with its text in `error`; other exceptions, such as running out
// of memory, pass through. After a failure the manifest is empty, as Load clears it before
// reading.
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
    // The old content goes first, and new content is assigned only after a complete parse: a
    // failed load leaves an empty manifest, not a mixture.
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
            // Reads the stream to its end, since only then is it known whether the claimed size
            // was right. Parse bounds its counts by that size, so a result reached under a wrong
            // claim is thrown away, even if the parse succeeded.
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
            // A content error counts only if the claimed size was exact. With a wrong claim the
            // bounds may have refused good data, so the error is dropped and the content is read
            // again below.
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
    // The count is checked before memory is reserved for it, so a few bytes cannot ask for a huge
    // table. The minimum is 47 bytes an entry: with 470 bytes left, 10 entries pass and 11 are
    // refused. Dividing avoids an overflow that multiplying could cause.
    if (n > reader.Remaining() / MinEntryBytes)
        throw ManifestFormatError(
            fmt::format("manifest: the entry count {} promises more entries than the {} bytes left can hold",
                        n, reader.Remaining()));

    // Entries are built aside and become visible only once every field has
    // read. Each column is read straight into its array: no entry is written
    // twice and none owns an allocation.
    InfoMap loaded;
    ManifestColumns& c = *loaded.columns;
    // Names are copied into one block as they are read (the content passes through a window).
    c.names.Reserve(n, std::min(reader.Remaining(), n * 32));
    // Gathered while the names are read, so that the case handling near the end is skipped
    // entirely for a manifest of lower-case names.
    bool mayHaveCapitals = false;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::string_view read = reader.String("a bundle name");
        if (read.size() > ManifestCodec::MaxNameBytes)
            throw ManifestFormatError(
                fmt::format("manifest: bundle name {} is {} bytes long, more than the {} allowed", i,
                            read.size(), ManifestCodec::MaxNameBytes));
        // Checked before the name is stored; the message shows it through Printable because the
        // raw bytes are not valid text.
        if (!IsValidUtf8(read))
            throw ManifestFormatError(fmt::format("manifest: bundle name {} (\"{}\") is not valid UTF-8", i,
                                                  NameUtil::Printable(read)));
        c.names.Append(read);
        mayHaveCapitals = mayHaveCapitals || MayHaveCapitals(read);
    }
    const NameTable& names = c.names;
    const auto nameAt = [&names](std::size_t i) { return names[i]; };
    // A repeated name fails the read, but only after every other field has read.
    const std::optional<std::size_t> duplicate = c.index.InsertAll(n, nameAt);

    c.dependencyStart.reserve(n + 1);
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
        // dependencyStart holds running totals: the counts 2, 0, 3 append 2, 2, 5. The
        // dependencies of entry i are the positions from dependencyStart[i] up to, but not
        // including, dependencyStart[i + 1].
        totalDependencies += static_cast<std::size_t>(dependencyCount);
        // Each dependency takes four bytes in the index section that follows. Testing the total
        // after every addition stops an excessive sum before the reserve below.
        if (totalDependencies > reader.Remaining() / 4)
            throw ManifestFormatError(fmt::format(
                "manifest: the dependency counts promise more entries than the {} bytes left can hold",
                reader.Remaining()));
        c.dependencyStart.push_back(static_cast<std::uint32_t>(totalDependencies));
    }
    // The stored indices are entry positions: what a lookup of the named
    // entry gives for names kept in lower case.
    c.dependencies.reserve(totalDependencies);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = c.dependencyStart[i]; k < c.dependencyStart[i + 1]; ++k)
        {
            const std::int32_t at = reader.Int32("a dependency index");
            // Every stored index is below n from here on, so the code below and the graph walks
            // can use it as an array position without another check.
            if (at < 0 || static_cast<std::size_t>(at) >= n)
                throw ManifestFormatError(fmt::format(
                    "manifest: dependency index {} of \"{}\" is outside the {} names", at, nameAt(i), n));
            c.dependencies.push_back(static_cast<std::uint32_t>(at));
        }
    c.hashes.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::string_view text = reader.String("a hash");
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        if (!ParseHashText(text, high, low))
            throw ManifestFormatError(fmt::format(
                "manifest: the hash of \"{}\" is not 32 hexadecimal digits: \"{}\"", nameAt(i), text));
        c.hashes.push_back(BundleHash{high, low});
    }
    c.fileSizes.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        c.fileSizes.push_back(reader.Int64("a file size"));
    c.byPlatform.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        c.byPlatform.push_back(reader.Bool("a by-platform flag") ? 1 : 0);
    // Marks how many leading entries were read from data; InfoAt computes a file-name hash for
    // those alone.
    c.readEntries = n;

    if (duplicate)
        throw ManifestFormatError(
            fmt::format("manifest: the bundle name \"{}\" appears twice", nameAt(*duplicate)));
    // A lookup lower-cases the name: a dependency on a name with capitals
    // leads where its lower-case form is, or nowhere.
    std::vector<std::uint32_t> leadsTo;
    // leadsTo stays empty until a name is found that really differs from its lower-case form.
    for (std::size_t i = 0; mayHaveCapitals && i < n; ++i)
    {
        const std::string_view name = nameAt(i);
        if (!MayHaveCapitals(name))
            continue;
        const std::string lower = ToLower(name);
        // MayHaveCapitals also reports names with bytes above 0x7f, and these may be in lower case
        // already.
        if (lower == name)
            continue;
        if (leadsTo.empty())
        {
            // Starts as the identity, so entries not corrected below lead to themselves.
            leadsTo.resize(n);
            for (std::size_t k = 0; k < n; ++k)
                leadsTo[k] = static_cast<std::uint32_t>(k);
        }
        // With entry 0 "UI" and entry 1 "ui", a dependency on 0 leads to 1. Without an entry "ui"
        // it leads to NoEntry and the walks pass over it.
        const auto position = loaded.Position(lower);
        leadsTo[i] = position ? static_cast<std::uint32_t>(*position) : Graph::NoEntry;
    }
    // When no name needed correcting, the stored indices already are the targets, and
    // DependencyGraph hands them out without a second array.
    graph.storedAreTargets = leadsTo.empty();
    if (!leadsTo.empty())
    {
        graph.to.reserve(totalDependencies);
        for (const std::uint32_t to : c.dependencies)
            graph.to.push_back(leadsTo[to]);
    }
    return loaded;
}

// An unknown name throws here, unlike the hash, size and flag queries, which answer with a default
// value. The names come as stored, in stored order, direct dependencies only.
CustomAssetBundleManifest::NameList
CustomAssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const
{
    const auto position = PositionOf(bundleName);
    if (!position)
        throw std::out_of_range(fmt::format("manifest: no bundle named \"{}\"", bundleName));
    const ManifestColumns& c = infoDic.Columns();
    return NameList(&c, c.dependencyStart[*position],
                    static_cast<std::uint32_t>(c.DependencyCount(*position)));
}

std::optional<std::uint32_t> CustomAssetBundleManifest::PositionOf(std::string_view bundleName) const
{
    // Only the requested name is lower-cased, not the stored ones, so the entry found is the one
    // whose stored name is in lower case.
    const auto position = infoDic.Position(ToLower(bundleName));
    if (!position)
        return std::nullopt;
    return static_cast<std::uint32_t>(*position);
}

CustomAssetBundleManifest::GraphView CustomAssetBundleManifest::DependencyGraph() const
{
    const ManifestColumns& c = infoDic.Columns();
    // After an Add the graph is missing and is built by the first call that needs it, even though
    // the method is const. Each dependency name is resolved as a query would be, with NoEntry
    // where no such bundle exists.
    if (!graph)
    {
        auto built = std::make_shared<Graph>();
        built->to.reserve(c.dependencies.size());
        for (std::size_t k = 0; k < c.dependencies.size(); ++k)
            built->to.push_back(PositionOf(c.DependencyName(k)).value_or(Graph::NoEntry));
        graph = std::move(built);
    }
    // The view holds bare pointers into the columns and the graph, so it must not be kept across
    // an Add or a Load.
    return {c.dependencyStart.data(), graph->storedAreTargets ? c.dependencies.data() : graph->to.data()};
}

std::span<const std::uint32_t> CustomAssetBundleManifest::DependencyPositions(std::uint32_t position) const
{
    if (position >= infoDic.size())
        return {};
    const GraphView g = DependencyGraph();
    // The targets may include NoEntry, so a caller has to test each one before using it as a
    // position.
    return {g.to + g.first[position], g.to + g.first[position + 1]};
}

// The marks get one slot per entry at this moment and are not resized later; use a new walk after
// adding entries or loading again.
CustomAssetBundleManifest::DependencyWalk::DependencyWalk(const CustomAssetBundleManifest& manifest)
    : manifest(manifest)
    , marks(manifest.InfoDic().size(), 0)
{
}

// Lists everything the entry needs, directly or not, each once and after its own dependencies; the
// starting entry is left out. If A needs B and C, and B needs C, the result for A is C, B. On a
// cycle it answers false and `out` keeps what was finished until then. A position out of range
// gives an empty list and true.
bool CustomAssetBundleManifest::DependencyWalk::From(std::uint32_t position, std::vector<std::uint32_t>& out,
                                                     std::vector<std::uint32_t>* cycle)
{
    out.clear();
    if (position >= marks.size())
        return true;
    const GraphView g = manifest.DependencyGraph();
    // Each walk takes two fresh mark values, say 2 and 3, then 4 and 5, so marks of earlier walks
    // read as unvisited and need no clearing. Just before the values would wrap around, the marks
    // are reset; otherwise old marks could pass for new ones.
    if (stamp >= UINT32_MAX - 2)
    {
        std::fill(marks.begin(), marks.end(), 0);
        stamp = 0;
    }
    stamp += 2;
    const std::uint32_t onPath = stamp;
    const std::uint32_t done = stamp + 1;
    const std::uint32_t* const first = g.first;
    const std::uint32_t* const to = g.to;
    std::uint32_t* const mark = marks.data();
    stack.clear();
    stack.push_back({position, first[position], first[position + 1]});
    mark[position] = onPath;
    while (!stack.empty())
    {
        WalkFrame& top = stack.back();
        // Most edges of a dense graph lead nowhere new.
        const std::uint32_t dependency = NextOpenEdge(top, to, mark, done);
        if (dependency == Graph::NoEntry)
        {
            // Copied before the pop, which ends the life of the frame that `top` refers to.
            const std::uint32_t finished = top.entry;
            mark[finished] = done;
            stack.pop_back();
            // An empty stack means the starting entry itself has finished, and that one is not its
            // own dependency.
            if (!stack.empty())
                out.push_back(finished);
            continue;
        }
        // The target is still being walked, so the path has come back to it. The cycle is the
        // stack from that entry to the top, with the entry repeated at the end: A, B, A. An entry
        // that names itself gives A, A.
        if (mark[dependency] == onPath)
        {
            if (cycle != nullptr)
            {
                cycle->clear();
                auto from = std::find_if(stack.begin(), stack.end(),
                                         [dependency](const WalkFrame& f) { return f.entry == dependency; });
                for (; from != stack.end(); ++from)
                    cycle->push_back(from->entry);
                cycle->push_back(dependency);
            }
            return false;
        }
        mark[dependency] = onPath;
        // The push may move the frames in memory, so `top` must not be used after it.
        stack.push_back({dependency, first[dependency], first[dependency + 1]});
    }
    return true;
}

// Answers the first cycle met anywhere in the manifest, as names with the first repeated at the
// end, or an empty list if there is none. Unlike DependencyWalk it tries every entry as a start,
// and one set of marks serves all of them, so a finished entry is not walked again.
std::vector<std::string> CustomAssetBundleManifest::FindCycle() const
{
    const GraphView g = DependencyGraph();
    enum : std::uint8_t
    {
        Unvisited,
        OnPath,
        Done
    };
    const std::uint32_t* const first = g.first;
    const std::uint32_t* const to = g.to;
    std::vector<std::uint8_t> state(infoDic.size(), Unvisited);
    std::uint8_t* const mark = state.data();
    std::vector<WalkFrame> stack;
    for (std::uint32_t root = 0; root < state.size(); ++root)
    {
        if (mark[root] != Unvisited)
            continue;
        // Most entries need only entries already walked: done without the stack.
        std::uint32_t edge = first[root];
        while (edge < first[root + 1] && (to[edge] == Graph::NoEntry || mark[to[edge]] == Done))
            ++edge;
        // All targets are finished or absent, so no cycle can pass through this entry.
        if (edge == first[root + 1])
        {
            mark[root] = Done;
            continue;
        }
        mark[root] = OnPath;
        // The frame begins at the first edge the loop above could not dismiss, so the earlier ones
        // are not tested twice.
        stack.push_back({root, edge, first[root + 1]});
        while (!stack.empty())
        {
            WalkFrame& top = stack.back();
            const std::uint32_t dependency = NextOpenEdge(top, to, mark, std::uint8_t{Done});
            if (dependency == Graph::NoEntry)
            {
                mark[top.entry] = Done;
                stack.pop_back();
                continue;
            }
            if (mark[dependency] == OnPath)
            {
                std::vector<std::string> cycle;
                auto from =
                    std::find_if(stack.begin(), stack.end(),
                                 [dependency](const WalkFrame& frame) { return frame.entry == dependency; });
                for (; from != stack.end(); ++from)
                    cycle.emplace_back(infoDic.NameAt(from->entry));
                cycle.emplace_back(infoDic.NameAt(dependency));
                return cycle;
            }
            mark[dependency] = OnPath;
            stack.push_back({dependency, first[dependency], first[dependency + 1]});
        }
    }
    return {};
}

// An unknown name gives an empty list. On a cycle the error is logged, `cycle` receives its names
// and the dependencies finished so far are still returned, so the list may be incomplete. Without
// a cycle, `cycle` is left as it was.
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
        result.emplace_back(infoDic.NameAt(position));
    if (!acyclic)
    {
        std::vector<std::string> names;
        for (const std::uint32_t position : loop)
            names.emplace_back(infoDic.NameAt(position));
        AssetBundleLog::Error(
            fmt::format("Dependency cycle: {}", fmt::join(names.begin(), names.end(), " -> ")));
        if (cycle != nullptr)
            *cycle = std::move(names);
    }
    return result;
}

BundleHash CustomAssetBundleManifest::GetAssetBundleHash(std::string_view bundleName) const
{
    const auto position = PositionOf(bundleName);
    return position ? infoDic.Columns().hashes[*position] : BundleHash{};
}

BundleHash CustomAssetBundleManifest::GetAssetBundleFileNameHash(std::string_view bundleName) const
{
    const auto position = PositionOf(bundleName);
    // Goes through InfoAt, so the hash is computed anew on each call and is empty for an entry
    // appended by Add.
    return position ? infoDic.InfoAt(*position).FileNameHash : BundleHash{};
}

std::int64_t CustomAssetBundleManifest::GetAssetBundleFileSize(std::string_view bundleName) const
{
    const auto position = PositionOf(bundleName);
    // Zero is also the answer for an unknown name, so it does not show whether the bundle is
    // listed.
    return position ? infoDic.FileSizeAt(*position) : 0;
}

bool CustomAssetBundleManifest::GetAssetBundleByPlayformFlag(std::string_view bundleName) const
{
    const auto position = PositionOf(bundleName);
    return position ? infoDic.ByPlatformAt(*position) : false;
}

std::vector<std::string> CustomAssetBundleManifest::GetAllAssetBundles() const
{
    std::vector<std::string> names;
    names.reserve(infoDic.size());
    for (std::size_t i = 0; i < infoDic.size(); ++i)
        names.emplace_back(infoDic.NameAt(i));
    return names;
}

void CustomAssetBundleManifest::Add(std::string_view bundleName, const std::vector<std::string>& dependencies,
                                    BundleHash hash, std::int64_t fileSize, bool byPlatform)
{
    // Both text checks and the duplicate check run before anything is changed. The duplicate check
    // compares exactly, so names differing only in case count as different bundles.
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
    ManifestColumns& c = infoDic.MutableColumns();
    // A dependency on an entry refers to its position; one on any other name
    // (this bundle's own included) to a kept copy of the name.
    std::vector<std::uint32_t> references;
    references.reserve(dependencies.size());
    for (const std::string& dependency : dependencies)
    {
        const auto at = infoDic.Position(dependency);
        references.push_back(at ? static_cast<std::uint32_t>(*at)
                                : ManifestColumns::OtherName | c.otherNames.Append(dependency));
    }
    // The new name is not in the column yet, so the callback given to the index answers bundleName
    // for this position.
    const std::size_t position = c.size();
    // OtherName marks a reference to a kept name, so positions and kept-name numbers must both
    // stay below it or the two kinds could not be told apart.
    if (position >= ManifestColumns::OtherName || c.otherNames.size() >= ManifestColumns::OtherName)
        throw std::length_error("manifest: too many bundles");
    // The index before the columns: it is the one step that refuses (too many names).
    c.index.Insert(bundleName, position,
                   [&c, position, bundleName](std::size_t i)
                   { return i == position ? bundleName : c.names[i]; });
    // The targets must be resolved anew: besides the new edges, a name that led nowhere before may
    // now be an entry.
    graph.reset();
    c.dependencies.insert(c.dependencies.end(), references.begin(), references.end());
    // The end of this entry's range, and so the start of the next one's; it has to follow the
    // insertion above.
    c.dependencyStart.push_back(static_cast<std::uint32_t>(c.dependencies.size()));
    c.names.Append(bundleName);
    c.hashes.push_back(hash);
    c.fileSizes.push_back(fileSize);
    c.byPlatform.push_back(byPlatform ? 1 : 0);
}

// Writes one column after another in the order Parse reads them: count, names, dependency counts,
// dependency indices, hashes, sizes, flags. A change to one method needs the same change in the
// other.
std::vector<std::uint8_t> CustomAssetBundleManifest::Serialize() const
{
    const ManifestColumns& c = infoDic.Columns();
    const std::size_t n = c.size();
    ManifestCodec::Writer out;
    out.Int32(static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        out.String(c.names[i]);
    for (std::size_t i = 0; i < n; ++i)
        out.Int32(static_cast<std::int32_t>(c.DependencyCount(i)));
    for (std::size_t k = 0; k < c.dependencies.size(); ++k)
    {
        // A name kept aside may have become an entry since it was added.
        const std::uint32_t reference = c.dependencies[k];
        const auto position = (reference & ManifestColumns::OtherName) != 0
                                  ? infoDic.Position(c.DependencyName(k))
                                  : std::optional<std::size_t>(reference);
        // A dependency that still has no entry of exactly that name is written as -1.
        out.Int32(position ? static_cast<std::int32_t>(*position) : -1);
    }
    for (std::size_t i = 0; i < n; ++i)
        out.String(c.hashes[i].ToString());
    for (std::size_t i = 0; i < n; ++i)
        out.Int64(c.fileSizes[i]);
    for (std::size_t i = 0; i < n; ++i)
        out.Bool(c.byPlatform[i] != 0);
    return ManifestCodec::Gzip(out.Bytes());
}

void CustomAssetBundleManifest::Save(const std::string& filePath) const
{
    // The bytes are made before the file is opened, since opening empties it: if Serialize throws,
    // an existing file keeps its content.
    const std::vector<std::uint8_t> bytes = Serialize();
    std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error(fmt::format("manifest: cannot create \"{}\"", filePath));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the test must come after it to notice a
    // failure at that point, such as a full disk.
    file.close();
    if (!file)
        throw std::runtime_error(fmt::format("manifest: writing \"{}\" failed", filePath));
}

// Hashes the name exactly as given, without lower-casing it or looking it up, so it also works for
// names no manifest lists.
BundleHash CustomAssetBundleManifest::GetAssetBunldeFileNameHash(std::string_view assetBundleName)
{
    std::string text;
    return FileNameHash(assetBundleName, text);
}

} // namespace QN::AssetBundle
