/*
 * Checks QN::Base64 against fixed text pairs, a round trip of every byte value, and malformed text
 * that must raise a CryptoError of the right kind and wording.
 */
#include <gtest/gtest.h>

#include "qn/persistence/Base64.h"
#include "qn/persistence/CryptoError.h"

namespace
{

TEST(Base64, EncodesAndDecodesTheRfcExamples)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases)
    {
        EXPECT_EQ(QN::Base64::Encode(std::string_view(plain)), encoded);
        auto decoded = QN::Base64::Decode(encoded);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain);
    }
    // Every byte value from 0 to 255 goes through once. The pairs above hold ASCII letters only,
    // so they reach neither bytes over 127 nor the symbols + and /.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(QN::Base64::Decode(QN::Base64::Encode(all)), all);
}

TEST(Base64, RefusesDamagedTextNamingTheFault)
{
    // "Zh==" is well formed but not canonical: h stands for 33, binary 100001, and its low four
    // bits belong to no output byte, so they must be zero.
    const std::pair<const char*, const char*> cases[] = {
        {"Zg=", "multiple of 4"},
        {"Zm9v\n", "multiple of 4"},
        {"Zm 9", "outside the alphabet"},
        {"Z===", "padding"},
        {"Zg=a", "padding"},
        {"Zh==", "non-zero bits"},
        {"Zm9-", "outside the alphabet"},
        {"=AAA", "padding"},
    };
    for (const auto& [text, reason] : cases)
    {
        try
        {
            QN::Base64::Decode(text);
            ADD_FAILURE() << "accepted " << text;
        }
        catch (const QN::CryptoError& e)
        {
            EXPECT_EQ(e.ErrorKind(), QN::CryptoError::Kind::BadBase64);
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << text << ": " << e.what();
        }
    }
}

} // namespace
