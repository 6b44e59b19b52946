/*
 * Runs the input string helpers over UTF-8 literals: symbol matching and removal, surrogate
 * detection, Base64, tag detection and Pascal case. Characters are spelled as bytes and joined
 * into small case tables, so the result does not depend on the encoding of the source. The table
 * loops use EXPECT, so a failing case prints its input and the later ones still run.
 */
#include <string>

#include <gtest/gtest.h>

#include "qn/util/InputStringUtility.h"

namespace
{

using QN::InputStringUtility;

// U+2600 sun, U+27BF the last dingbat, U+25FF just below the range, U+27C0 just above,
// U+1F600 grinning face (a surrogate pair in UTF-16), U+3042 hiragana a.
const std::string Sun = "\xE2\x98\x80";
const std::string LastDingbat = "\xE2\x9E\xBF";
const std::string Below = "\xE2\x97\xBF";
const std::string Above = "\xE2\x9F\x80";
const std::string Emoji = "\xF0\x9F\x98\x80";
const std::string Hiragana = "\xE3\x81\x82";
const std::string Replacement = "\xEF\xBF\xBD";

TEST(InputStringUtility, CheckPattern)
{
    struct Case
    {
        std::string text;
        bool matches;
    };
    // Below and Above touch the range from outside, so an off-by-one at either end would match.
    // One U+FFFD gives false and two in a row give true, but two malformed bytes must not count as
    // such a pair.
    const Case cases[] = {
        {"plain ascii", false},
        {"a" + Sun + "b", true},
        {LastDingbat, true},
        {Below + Above, false},
        {Hiragana + "name", false},
        {Emoji, false}, // removed by RemovePattern through the surrogate check, not matched here
        {Replacement, false},
        {Replacement + Replacement, true},    // one of the two-character entries
        {"\xED\x9F\x89" + Replacement, true}, // U+D7C9 U+FFFD
        {"\xFF\xFE broken bytes", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputStringUtility::CheckPattern(c.text), c.matches) << c.text;
    EXPECT_EQ(InputStringUtility::Pattern().size(), 5u);
    EXPECT_EQ(InputStringUtility::Pattern().back(), "[" + Sun + "-" + LastDingbat + "]");
}

TEST(InputStringUtility, RemovePatternDropsSymbolsAndSupplementaryCharactersInOrder)
{
    struct Case
    {
        std::string text;
        std::string kept;
    };
    // The last input is split after \xAF because a hex escape takes in every hex digit that
    // follows, and the d of done is one.
    const Case cases[] = {
        {"ab" + Emoji + "c" + Emoji + Emoji + "d", "abcd"},
        {Sun + Hiragana + LastDingbat + "x", Hiragana + "x"},
        {Below + Above, Below + Above},
        {"", ""},
        {"ok\xC0\xAF"
         "done",
         "okdone"}, // an overlong encoding of '/' is malformed
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputStringUtility::RemovePattern(c.text), c.kept) << c.text;
}

// Characters above U+FFFF need two UTF-16 units and count as surrogates. Three-byte characters
// such as the sun need one unit and do not.
TEST(InputStringUtility, CheckSurrogate)
{
    EXPECT_TRUE(InputStringUtility::CheckSurrogate("name" + Emoji));
    EXPECT_TRUE(InputStringUtility::CheckSurrogate("\xED\xA0\x80")); // an encoded lone U+D800
    EXPECT_FALSE(InputStringUtility::CheckSurrogate(Hiragana + Sun + "abc"));
}

TEST(InputStringUtility, EncodeTagAndPascal)
{
    // The UTF-8 bytes are what gets encoded: the hiragana is E3 81 82, three bytes, which makes
    // four characters without padding.
    EXPECT_EQ(InputStringUtility::EncodeString("abc"), "YWJj");
    EXPECT_EQ(InputStringUtility::EncodeString(Hiragana), "44GC");
    EXPECT_EQ(InputStringUtility::EncodeString(""), "");

    // A tag needs a < with a later > on the same line, and nothing has to stand between them.
    EXPECT_TRUE(InputStringUtility::CheckTag("say <b>hi</b>"));
    EXPECT_TRUE(InputStringUtility::CheckTag("<>"));
    EXPECT_FALSE(InputStringUtility::CheckTag("a < b\nand c > d"));
    EXPECT_FALSE(InputStringUtility::CheckTag("> backwards <"));

    struct Case
    {
        const char* text;
        const char* pascal;
    };
    // Slash, underscore and space end a word and are dropped. Only the first letter of a word is
    // raised and the rest is kept, so mixedCase becomes MixedCase, and a digit starts no new word,
    // so v2beta becomes V2beta.
    const Case cases[] = {
        {"asset_bundle/load name", "AssetBundleLoadName"},
        {"Already Upper", "AlreadyUpper"},
        {"mixedCase word", "MixedCaseWord"},
        {"v2beta x", "V2betaX"},
        {"  spaced  ", "Spaced"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputStringUtility::ToPascal(c.text), c.pascal) << c.text;
}

} // namespace
