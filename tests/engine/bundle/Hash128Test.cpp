/*
 * Pins down the text and word forms of the 128-bit hash: 32 lowercase hex digits come out, either
 * case is read back, and malformed text is refused. The all-zero value parses normally but counts
 * as not valid. A fixed digest guards against a change of algorithm or byte order, which would
 * change every stored text form.
 */
#include <gtest/gtest.h>

#include "engine/bundle/Hash128.h"

using Engine::Hash128;

TEST(Hash128, TextFormRoundTripsAndZeroIsNone)
{
    const Hash128 h = Hash128::Compute(std::string_view("bundle/ui/icons"));
    EXPECT_TRUE(h.IsValid());
    const std::string text = h.ToString();
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Hash128::Parse(text), h);

    std::string upper = text;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Hash128::Parse(upper), h);

    EXPECT_FALSE(Hash128{}.IsValid());
    EXPECT_EQ(Hash128{}.ToString(), std::string(32, '0'));
    EXPECT_EQ(Hash128::Parse(std::string(32, '0')), Hash128{});
    EXPECT_EQ(Hash128::FromWords(h.Words()), h);
}

TEST(Hash128, KnownValueAndOrder)
{
    // XXH3-128 of the empty input, high half first.
    EXPECT_EQ(Hash128::Compute(std::string_view()).ToString(), "99aa06d3014798d86001c324468d497f");
    const Hash128 h{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
    EXPECT_EQ(h.ToString(), "0123456789abcdeffedcba9876543210");
    // Words run from the highest 32 bits to the lowest: 0x0123456789abcdef gives 0x01234567 first,
    // and 0xfedcba9876543210 ends in 0x76543210.
    EXPECT_EQ(h.Words()[0], 0x01234567u);
    EXPECT_EQ(h.Words()[3], 0x76543210u);
    EXPECT_NE(Hash128::Compute(std::string_view("a")), Hash128::Compute(std::string_view("b")));
}

TEST(Hash128, BadTextIsRefused)
{
    // Besides the empty and short texts, these have 31 digits, 33 digits, a 'g' as the last of 32
    // characters, and a leading space that a lenient number parser would skip.
    for (const char* text :
         {"", "abc", "0123456789abcdeffedcba987654321", "0123456789abcdeffedcba98765432100",
          "0123456789abcdeffedcba987654321g", " 123456789abcdeffedcba9876543210"})
        EXPECT_FALSE(Hash128::Parse(text).has_value()) << text;
}
