// The one lower-casing of bundle names: the Unicode simple mapping, checked
// against the character database it was generated from, and refusing text
// that is not UTF-8.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "qn/assetbundle/NameUtil.h"
#include "qn/assetbundle/UnicodeLowerCase.h"

namespace
{

namespace AB = QN::AssetBundle;

TEST(UnicodeLowerCaseTest, NamesLowerCaseByCodePoint)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"UI/Title", "ui/title"},
        {"ÜNÏ/TOP", "ünï/top"},
        {"Ünï/Ça", "ünï/ça"},
        {"ΣΟΦΙΑ", "σοφια"},             // Greek; final sigma is not a simple mapping
        {"МОСКВА", "москва"},           // Cyrillic
        {"ĀĂĄ", "āăą"},                 // alternating pairs of Latin Extended-A
        {"İ", "i"},                     // two bytes become one
        {"\u212A", "k"},                // Kelvin sign
        {"\U00010400x", "\U00010428x"}, // Deseret: four-byte sequences
        {"ß", "ß"},                     // no simple lower case
        {"日本/データ", "日本/データ"}, // no case at all
        {"", ""},
    };
    for (const auto& [text, lower] : cases)
        EXPECT_EQ(AB::LowerCaseUtf8(text), lower) << text;
}

TEST(UnicodeLowerCaseTest, TextThatIsNotUtf8IsRefused)
{
    const std::vector<std::string> cases = {
        "\x9a",             // a lone continuation byte
        "a\xc3",            // a cut two-byte sequence
        "\xc0\xaf",         // an overlong "/"
        "\xe0\x80\xaf",     // an overlong "/" in three bytes
        "\xed\xa0\x80",     // a surrogate
        "\xf4\x90\x80\x80", // past U+10FFFF
        "\xff",
    };
    for (const auto& text : cases)
    {
        EXPECT_FALSE(AB::LowerCaseUtf8(text).has_value()) << AB::NameUtil::Printable(text);
        EXPECT_FALSE(AB::IsValidUtf8(text)) << AB::NameUtil::Printable(text);
        AB::CustomAssetBundleManifest m;
        EXPECT_THROW(m.Add("bundles/" + text, {}, {}, 0, false), std::invalid_argument);
    }
    EXPECT_EQ(AB::NameUtil::Printable("a\x9a\nü"), "a\\x9a\\x0aü");
}

TEST(UnicodeLowerCaseTest, LookupsFindANameStoredInLowerCaseFromAnyCase)
{
    AB::CustomAssetBundleManifest written;
    written.Add("ünï/top", {}, AB::BundleHash::Compute(std::string_view("t")), 3, false);
    const AB::CustomAssetBundleManifest read(written.Serialize());
    EXPECT_EQ(read.GetAssetBundleFileSize("ÜNÏ/TOP"), 3);
    EXPECT_EQ(read.GetAssetBundleFileSize("Ünï/Top"), 3);
    EXPECT_EQ(read.GetAssetBundleFileSize("\xdcN\xcf/TOP"), 0); // Latin-1 bytes, not UTF-8
}

// Every simple lower-case mapping of the database the table was generated
// from (Debian's unicode-data), and every code point without one.
TEST(UnicodeLowerCaseTest, TheTableMatchesTheUnicodeCharacterDatabase)
{
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    ASSERT_TRUE(data) << "install the unicode-data package (scripts/setup does)";
    std::vector<char32_t> expected(0x110000);
    for (char32_t c = 0; c < expected.size(); ++c)
        expected[c] = c;
    std::string line;
    std::size_t mapped = 0;
    while (std::getline(data, line))
    {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, ';');)
            fields.push_back(field);
        if (fields.size() > 13 && !fields[13].empty())
        {
            expected[std::stoul(fields[0], nullptr, 16)] =
                static_cast<char32_t>(std::stoul(fields[13], nullptr, 16));
            ++mapped;
        }
    }
    EXPECT_GT(mapped, 1400u);
    std::size_t wrong = 0;
    for (char32_t c = 0; c < expected.size(); ++c)
        if (AB::LowerCaseCodePoint(c) != expected[c] && ++wrong < 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
    EXPECT_EQ(wrong, 0u);
}

} // namespace
