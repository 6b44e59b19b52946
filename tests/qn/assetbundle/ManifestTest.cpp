#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "qn/assetbundle/ManifestCodec.h"
#include "tests/engine/net/NetTestSupport.h"

namespace
{

using QN::AssetBundle::BundleHash;
using QN::AssetBundle::CustomAssetBundleManifest;
namespace Codec = QN::AssetBundle::ManifestCodec;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

BundleHash H(const char* text)
{
    return BundleHash::Compute(std::string_view(text));
}

CustomAssetBundleManifest Sample()
{
    CustomAssetBundleManifest m;
    m.Add("shared/fonts", {}, H("fonts"), 318, false);
    m.Add("shared/colors", {"shared/fonts"}, H("colors"), 342, true);
    m.Add("ui/title", {"shared/colors", "shared/fonts"}, H("title"), 592, false);
    return m;
}

std::vector<std::uint8_t> Inflated(const std::vector<std::uint8_t>& file)
{
    const auto content = Codec::Gunzip(file);
    return {content.Bytes().begin(), content.Bytes().end()};
}

// Raw manifest content with explicit fields, for damaged files.
struct Raw
{
    Codec::Writer w;
    std::vector<std::uint8_t> Gz() const { return Codec::Gzip(w.Bytes()); }
};

Raw OneEntry(std::int32_t count, std::int32_t dependencyIndex, const std::string& hash,
             bool duplicate = false)
{
    Raw r;
    r.w.Int32(count);
    r.w.String("a");
    if (duplicate || count > 1)
        r.w.String(duplicate ? "a" : "b");
    for (std::int32_t i = 0; i < count; ++i)
        r.w.Int32(i == 0 ? 1 : 0);
    r.w.Int32(dependencyIndex);
    for (std::int32_t i = 0; i < count; ++i)
        r.w.String(hash);
    for (std::int32_t i = 0; i < count; ++i)
        r.w.Int64(7);
    for (std::int32_t i = 0; i < count; ++i)
        r.w.Bool(false);
    return r;
}

TEST(CustomAssetBundleManifestTest, SavedFileReadsBackEqualWithFileNameHashes)
{
    Engine::Testing::TempFolder folder;
    const auto file = folder.Path() / "CustomLinuxManifest";
    const CustomAssetBundleManifest written = Sample();
    written.Save(file.string());

    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0x1f); // a gzip stream
    EXPECT_EQ(bytes[1], 0x8b);
    const CustomAssetBundleManifest read(bytes);

    EXPECT_EQ(read.GetAllAssetBundles(), written.GetAllAssetBundles());
    for (const auto& [name, info] : written.InfoDic())
    {
        const auto back = read.InfoDic().Find(name);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(back->Dependencies, info.Dependencies);
        EXPECT_EQ(back->Hash, info.Hash);
        EXPECT_EQ(back->FileSize, info.FileSize);
        EXPECT_EQ(back->ByPlatform, info.ByPlatform);
        EXPECT_FALSE(info.FileNameHash.IsValid());
        EXPECT_EQ(back->FileNameHash, CustomAssetBundleManifest::GetAssetBunldeFileNameHash(name));
    }
    EXPECT_EQ(CustomAssetBundleManifest::GetAssetBunldeFileNameHash("ui/title"),
              BundleHash::Compute(std::string_view("_{ui/title}_")));
}

TEST(CustomAssetBundleManifestTest, ExactLayoutOfTheDecompressedContent)
{
    CustomAssetBundleManifest m;
    m.Add("a", {}, BundleHash::FromWords({0, 0, 0, 1}), 0x0102, true);
    m.Add("b", {"a"}, BundleHash::FromWords({0, 0, 0, 2}), 5, false);
    const auto content = Inflated(m.Serialize());
    Codec::Writer expected;
    expected.Int32(2);
    expected.String("a");
    expected.String("b");
    expected.Int32(0);
    expected.Int32(1);
    expected.Int32(0);
    expected.String(m.GetAssetBundleHash("a").ToString());
    expected.String(m.GetAssetBundleHash("b").ToString());
    expected.Int64(0x0102);
    expected.Int64(5);
    expected.Bool(true);
    expected.Bool(false);
    EXPECT_EQ(content, expected.Bytes());
    EXPECT_EQ(content[0], 2); // little-endian count
    EXPECT_EQ(content[4], 1); // 7-bit length of "a"
}

TEST(CustomAssetBundleManifestTest, LongNamesUseMultiByteLengths)
{
    CustomAssetBundleManifest m;
    const std::string longName(300, 'x');
    m.Add(longName, {}, H("x"), 1, false);
    const CustomAssetBundleManifest read(m.Serialize());
    EXPECT_THAT(read.GetAllAssetBundles(), ElementsAre(longName));
    const auto content = Inflated(m.Serialize());
    EXPECT_EQ(content[4], 0xac); // 300 = 0b10_0101100: low seven bits with the high bit, then 2
    EXPECT_EQ(content[5], 0x02);
}

TEST(CustomAssetBundleManifestTest, LookupsLowerCaseTheQueryOnly)
{
    CustomAssetBundleManifest m;
    m.Add("ui/title", {}, H("t"), 10, true);
    m.Add("Caps", {}, H("c"), 11, true);
    EXPECT_EQ(m.GetAssetBundleHash("UI/Title"), H("t"));
    EXPECT_EQ(m.GetAssetBundleFileSize("UI/TITLE"), 10);
    EXPECT_TRUE(m.GetAssetBundleByPlayformFlag("ui/title"));
    EXPECT_FALSE(m.GetAssetBundleHash("Caps").IsValid()); // stored with capitals: never found
    EXPECT_FALSE(m.GetAssetBundleHash("absent").IsValid());
    EXPECT_EQ(m.GetAssetBundleFileSize("absent"), 0);
    EXPECT_FALSE(m.GetAssetBundleByPlayformFlag("absent"));
    EXPECT_THROW(m.GetDirectDependencies("absent"), std::out_of_range);
    EXPECT_THROW(m.Add("ui/title", {}, H("again"), 1, false), std::invalid_argument);
}

TEST(CustomAssetBundleManifestTest, AllDependenciesComeBeforeTheirDependents)
{
    CustomAssetBundleManifest m;
    m.Add("a", {"b", "c"}, H("a"), 1, false);
    m.Add("b", {"c"}, H("b"), 1, false);
    m.Add("c", {}, H("c"), 1, false);
    m.Add("chain", {"b", "missing"}, H("x"), 1, false);
    m.Add("lonely", {}, H("l"), 1, false);
    EXPECT_THAT(m.GetAllDependencies("a"), ElementsAre("c", "b"));
    EXPECT_THAT(m.GetAllDependencies("B"), ElementsAre("c"));
    EXPECT_THAT(m.GetAllDependencies("chain"), ElementsAre("c", "b")); // the missing one is left out
    EXPECT_THAT(m.GetAllDependencies("lonely"), IsEmpty());
    EXPECT_THAT(m.GetAllDependencies("absent"), IsEmpty());
}

// A read manifest walks the positions it read, and those must lead where a
// lookup of each dependency's name leads: a name with capitals (ASCII or not)
// to its lower-case form's entry, or nowhere.
TEST(CustomAssetBundleManifestTest, ReadPositionsLeadWhereNameLookupsLead)
{
    CustomAssetBundleManifest m;
    m.Add("caps", {"leaf"}, H("1"), 1, false);
    m.Add("Caps", {"other"}, H("2"), 1, false); // stored with capitals: a lookup finds "caps"
    m.Add("leaf", {}, H("3"), 1, false);
    m.Add("other", {}, H("4"), 1, false);
    m.Add("\xc3\x9c"
          "ber",
          {"other"}, H("5"), 1, false); // "Über": its lower form is absent
    m.Add("NoLower", {}, H("6"), 1, false);
    // Capitals and non-ASCII bytes past the first eight bytes of a name.
    m.Add("shared/fonts", {}, H("8"), 1, false);
    m.Add("shared/fontS", {"other"}, H("9"), 1, false);               // a lookup finds "shared/fonts"
    m.Add("textures/\xc3\xa9t\xc3\xa9", {"leaf"}, H("10"), 1, false); // "été": lower case already
    m.Add("root",
          {"Caps",
           "\xc3\x9c"
           "ber",
           "NoLower", "leaf", "shared/fontS", "textures/\xc3\xa9t\xc3\xa9"},
          H("7"), 1, false);
    const CustomAssetBundleManifest read(m.Serialize());
    for (const char* start : {"root", "caps", "Caps", "other", "shared/fontS", "textures/\xc3\xa9t\xc3\xa9"})
        EXPECT_EQ(read.GetAllDependencies(start), m.GetAllDependencies(start)) << start;
    EXPECT_THAT(read.GetAllDependencies("root"),
                ElementsAre("leaf", "caps", "shared/fonts", "textures/\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(read.FindCycle(), m.FindCycle());
}

// Enough entries for the name index to grow several times while filling, and
// to be sized once when reading.
TEST(CustomAssetBundleManifestTest, EveryEntryIsFoundAfterGrowthCopyAndReadBack)
{
    CustomAssetBundleManifest written;
    constexpr int Count = 3000;
    for (int i = 0; i < Count; ++i)
        written.Add("b" + std::to_string(i),
                    i > 0 ? std::vector<std::string>{"b" + std::to_string(i / 2)}
                          : std::vector<std::string>{},
                    H("h"), i, false);
    const CustomAssetBundleManifest copy = written;
    const CustomAssetBundleManifest read(written.Serialize());
    const CustomAssetBundleManifest* const all[] = {&written, &copy, &read};
    for (const CustomAssetBundleManifest* m : all)
    {
        ASSERT_EQ(m->InfoDic().size(), static_cast<std::size_t>(Count));
        for (int i = 0; i < Count; ++i)
            ASSERT_EQ(m->GetAssetBundleFileSize("B" + std::to_string(i)), i) << i;
        EXPECT_THAT(m->GetDirectDependencies("b2999"), ElementsAre("b1499"));
        EXPECT_FALSE(m->InfoDic().Contains("b3000"));
        EXPECT_FALSE(m->InfoDic().Contains("b"));
    }

    // A name repeated far from its first place still fails the whole read.
    Raw r;
    r.w.Int32(Count);
    for (int i = 0; i < Count; ++i)
        r.w.String(i == Count - 1 ? "b7" : "b" + std::to_string(i));
    for (int i = 0; i < Count; ++i)
        r.w.Int32(0);
    for (int i = 0; i < Count; ++i)
        r.w.String(H("h").ToString());
    for (int i = 0; i < Count; ++i)
        r.w.Int64(1);
    for (int i = 0; i < Count; ++i)
        r.w.Bool(false);
    CustomAssetBundleManifest m;
    std::string error;
    EXPECT_FALSE(m.TryLoad(r.Gz(), error));
    EXPECT_THAT(error, ::testing::HasSubstr("\"b7\" appears twice"));
    EXPECT_TRUE(m.InfoDic().empty());
}

// Entries are kept column by column and their Info made when asked for: the
// names and dependency lists handed out stay valid while entries are added
// (the name text moves to larger blocks), and a copy, read or built, keeps
// working once the original is gone.
TEST(CustomAssetBundleManifestTest, NamesAndListsStayValidAcrossAddsAndCopies)
{
    CustomAssetBundleManifest m;
    m.Add("root", {"later", "root", "leaf"}, H("r"), 1, false); // "later" and itself: no entries yet
    m.Add("leaf", {}, H("l"), 2, true);
    const auto first = m.InfoDic().Find("root");
    ASSERT_TRUE(first.has_value());
    const std::string_view rootName = m.InfoDic().NameAt(0);
    for (int i = 0; i < 5000; ++i)
        m.Add("filler/" + std::to_string(i), {"leaf"}, H("f"), i, false);
    m.Add("later", {"leaf"}, H("x"), 3, false);
    EXPECT_EQ(rootName, "root");
    EXPECT_THAT(first->Dependencies, ElementsAre("later", "root", "leaf"));
    EXPECT_THAT(m.GetDirectDependencies("filler/4999"), ElementsAre("leaf"));
    std::vector<std::string> cycle;
    m.GetAllDependencies("root", &cycle);
    EXPECT_THAT(cycle, ElementsAre("root", "root"));

    auto built = std::make_unique<CustomAssetBundleManifest>(m);
    auto read = std::make_unique<CustomAssetBundleManifest>(m.Serialize());
    const CustomAssetBundleManifest builtCopy = *built;
    const CustomAssetBundleManifest readCopy = *read;
    built.reset();
    read.reset();
    for (const CustomAssetBundleManifest* copy : {&builtCopy, &readCopy})
    {
        EXPECT_EQ(copy->GetAllAssetBundles(), m.GetAllAssetBundles());
        EXPECT_THAT(copy->GetDirectDependencies("root"), ElementsAre("later", "root", "leaf"));
        EXPECT_THAT(copy->GetAllDependencies("later"), ElementsAre("leaf"));
        EXPECT_EQ(copy->FindCycle(), std::vector<std::string>({"root", "root"}));
        EXPECT_EQ(copy->GetAssetBundleFileSize("filler/17"), 17);
    }
    // A manifest moved from reads as empty and can be filled again.
    CustomAssetBundleManifest from = readCopy;
    const CustomAssetBundleManifest to = std::move(from);
    EXPECT_EQ(to.InfoDic().size(), readCopy.InfoDic().size());
    EXPECT_TRUE(from.InfoDic().empty()); // NOLINT(bugprone-use-after-move): what is left is the test
    EXPECT_TRUE(from.FindCycle().empty());
    from.Add("again", {"leaf"}, H("a"), 4, false);
    EXPECT_EQ(from.GetAllAssetBundles(), std::vector<std::string>({"again"}));
    // Read back, the entry that came later is found by position, the self-dependency too.
    EXPECT_EQ(readCopy.DependencyPositions(0).size(), 3u);
    EXPECT_EQ(readCopy.DependencyPositions(0)[0], *readCopy.PositionOf("later"));
    EXPECT_EQ(readCopy.DependencyPositions(0)[1], 0u);
}

// Hash texts are read eight digits at a time: every digit of either case at
// every place reads as the engine's own parse does, and a byte just outside
// each digit range (or one that only looks like a digit once its case bit is
// set) fails at any place.
TEST(CustomAssetBundleManifestTest, HashTextsReadEveryDigitAndRefuseEverythingElse)
{
    for (const std::string text : {"0123456789abcdefABCDEF0123456789", "ffffffffffffffffffffffffffffffff",
                                   "00000000000000000000000000000001", "FEDCBA9876543210fedcba9876543210"})
    {
        const CustomAssetBundleManifest m(OneEntry(2, 1, text).Gz());
        EXPECT_EQ(m.GetAssetBundleHash("a"), BundleHash::Parse(text).value()) << text;
    }
    const std::string valid = "0123456789abcdef0123456789abcdef";
    for (const char bad :
         {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\x10', '\x19', '\x80', '\xb0', '\xc1', '\xe6'})
        for (const std::size_t place : {0u, 7u, 8u, 16u, 31u})
        {
            std::string text = valid;
            text[place] = bad;
            CustomAssetBundleManifest m;
            std::string error;
            EXPECT_FALSE(m.TryLoad(OneEntry(2, 1, text).Gz(), error)) << int(bad) << " at " << place;
            EXPECT_THAT(error, ::testing::HasSubstr("is not 32 hexadecimal digits")) << int(bad);
        }
}

TEST(CustomAssetBundleManifestTest, EmptyManifestReadsEmpty)
{
    Raw r;
    r.w.Int32(0);
    const CustomAssetBundleManifest m(r.Gz());
    EXPECT_THAT(m.GetAllAssetBundles(), IsEmpty());
}

TEST(CustomAssetBundleManifestTest, BadBytesFailAndLeaveTheManifestEmpty)
{
    const std::string goodHash = H("ok").ToString();
    auto valid = OneEntry(2, 1, goodHash).Gz();
    auto truncated = valid;
    truncated.resize(truncated.size() / 2);
    Raw shortContent;
    shortContent.w.Int32(1);
    shortContent.w.String("a");
    Raw hugeCount;
    hugeCount.w.Int32(std::numeric_limits<std::int32_t>::max());
    hugeCount.w.String("a");
    Raw hugeDependencies;
    hugeDependencies.w.Int32(1);
    hugeDependencies.w.String("a");
    hugeDependencies.w.Int32(std::numeric_limits<std::int32_t>::max());
    hugeDependencies.w.String(goodHash);
    hugeDependencies.w.Int64(1);
    hugeDependencies.w.Bool(false);

    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"not gzip", {'n', 'o', 't', ' ', 'g', 'z', 'i', 'p'}},
        {"empty", {}},
        {"truncated gzip", truncated},
        {"content ends early", shortContent.Gz()},
        {"dependency index equal to N", OneEntry(2, 2, goodHash).Gz()},
        {"negative dependency index", OneEntry(2, -1, goodHash).Gz()},
        {"bad hash text", OneEntry(2, 1, "not-a-hash").Gz()},
        {"duplicate name", OneEntry(2, 1, goodHash, true).Gz()},
        {"count larger than the bytes", hugeCount.Gz()},
        {"dependency count larger than the bytes", hugeDependencies.Gz()},
    };
    {
        CustomAssetBundleManifest ok;
        std::string error;
        ASSERT_TRUE(ok.TryLoad(valid, error)) << error;
        ASSERT_EQ(ok.InfoDic().size(), 2u);
    }
    for (const auto& c : cases)
    {
        CustomAssetBundleManifest m;
        std::string error;
        ASSERT_TRUE(m.TryLoad(valid, error));
        EXPECT_FALSE(m.TryLoad(c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(m.InfoDic().empty()) << c.what;
        EXPECT_THROW(CustomAssetBundleManifest{c.bytes}, QN::AssetBundle::ManifestFormatError) << c.what;
    }
}

// Bytes after the gzip stream are ignored; its trailer then no longer gives
// the content's size, which the read uses to bound the counts, so such a
// file must read exactly as it does without them: the same entries or the
// same error.
TEST(CustomAssetBundleManifestTest, BytesAfterTheStreamChangeNeitherEntriesNorErrors)
{
    Raw hugeCount;
    hugeCount.w.Int32(1'000);
    hugeCount.w.String("a");
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"valid", Sample().Serialize()},
        {"count larger than the bytes", hugeCount.Gz()},
        {"bad hash text", OneEntry(2, 1, "not-a-hash").Gz()},
    };
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> padded = c.bytes;
        // A trailer that claims more content than there is.
        padded.insert(padded.end(), {0, 0, 0, 0, 0xff, 0xff, 0, 0});
        CustomAssetBundleManifest plain;
        CustomAssetBundleManifest followed;
        std::string plainError;
        std::string followedError;
        EXPECT_EQ(followed.TryLoad(padded, followedError), plain.TryLoad(c.bytes, plainError)) << c.what;
        EXPECT_EQ(followedError, plainError) << c.what;
        EXPECT_EQ(followed.GetAllAssetBundles(), plain.GetAllAssetBundles()) << c.what;
        for (const auto& [name, info] : plain.InfoDic())
        {
            const auto back = followed.InfoDic().Find(name);
            EXPECT_TRUE(back && *back == info) << c.what << ": " << name;
        }
    }
}

// A chain c0 -> c1 -> ... -> c(n-1): each bundle depends on the next one.
CustomAssetBundleManifest Chain(int length)
{
    CustomAssetBundleManifest m;
    for (int i = 0; i < length; ++i)
        m.Add("c" + std::to_string(i),
              i + 1 < length ? std::vector{"c" + std::to_string(i + 1)} : std::vector<std::string>{}, H("c"),
              1, false);
    return m;
}

TEST(CustomAssetBundleManifestTest, AHundredThousandDeepChainWalksDeepestFirst)
{
    constexpr int Length = 100'000;
    const CustomAssetBundleManifest read(Chain(Length).Serialize());
    std::vector<std::string> cycle;
    const auto all = read.GetAllDependencies("c0", &cycle);
    EXPECT_TRUE(cycle.empty());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(Length - 1));
    EXPECT_EQ(all.front(), "c99999");
    EXPECT_EQ(all[1], "c99998");
    EXPECT_EQ(all.back(), "c1");
    EXPECT_THAT(read.GetAllDependencies("c99998"), ElementsAre("c99999"));
}

TEST(CustomAssetBundleManifestTest, DependencyCyclesEndTheWalkAndAreNamed)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::string>>> entries;
        std::string start;
        std::vector<std::string> cycle;
    };
    const std::vector<Case> cases = {
        {"two bundles needing each other", {{"x", {"y"}}, {"y", {"x"}}}, "x", {"x", "y", "x"}},
        {"a loop below the start",
         {{"e", {"root"}}, {"root", {"a"}}, {"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}},
         "e",
         {"a", "b", "c", "a"}},
        {"a bundle needing itself", {{"s", {"s"}}}, "s", {"s", "s"}},
        {"back to the start", {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, "a", {"a", "b", "c", "a"}},
    };
    for (const auto& c : cases)
    {
        CustomAssetBundleManifest m;
        for (const auto& [name, dependencies] : c.entries)
            m.Add(name, dependencies, H("h"), 1, false);
        // Read back as the loader would get it: cycles are not refused when reading.
        const CustomAssetBundleManifest read(m.Serialize());
        EXPECT_EQ(read.InfoDic().size(), c.entries.size()) << c.what;
        std::vector<std::string> cycle;
        const auto all = read.GetAllDependencies(c.start, &cycle);
        EXPECT_EQ(cycle, c.cycle) << c.what;
        EXPECT_LT(all.size(), c.entries.size()) << c.what;
    }
}

} // namespace
