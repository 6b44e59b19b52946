/*
 * Checks that printable ASCII and well-formed UTF-8 pass through unchanged, while control bytes
 * and malformed sequences become \x and two lowercase hex digits per byte.
 */
#include "engine/core/EscapedText.h"

#include <gtest/gtest.h>

#include <string>

TEST(EscapedTextTest, KeepsUtf8AndEscapesEveryOtherByte)
{
    struct Case
    {
        std::string text;
        std::string escaped;
    };
    // The last case needs its explicit length of 5, since the zero byte would otherwise end the
    // string after "a".
    const Case cases[] = {
        {"plain text", "plain text"},
        {"\xC3\xBC \xE3\x81\x82 \xF0\x9F\x8E\xB1", "\xC3\xBC \xE3\x81\x82 \xF0\x9F\x8E\xB1"},
        {"last read: '\x9a'", "last read: '\\x9a'"},
        {"\xC0\xAF", "\\xc0\\xaf"},                   // overlong '/'
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},          // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // beyond U+10FFFF
        {"\xE3\x81", "\\xe3\\x81"},                   // cut short
        {std::string("a\0b\n\x7f", 5), "a\\x00b\\x0a\\x7f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::EscapedText(c.text), c.escaped) << c.escaped;
}
