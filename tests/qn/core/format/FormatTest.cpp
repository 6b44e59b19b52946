#include "qn/core/format/Format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{
using namespace std::chrono;
using QN::DateTime;
using QN::Format;
using QN::FormatError;

enum class Kind
{
    Crystal = 3
};

struct Named
{
    std::string ToString() const { return "named"; }
};

TEST(FormatTest, PlaceholdersAndNumberFormats)
{
    struct Case
    {
        std::string got;
        std::string expected;
    };
    const Case cases[] = {
        {Format("{0}", 5), "5"},
        {Format("{1}-{0}-{1}", "a", "b"), "b-a-b"},
        {Format("StageScene:ClearStage_{0:D2}", 7), "StageScene:ClearStage_07"},
        {Format("{0:D2}", 123), "123"},
        {Format("Prefabs/Crystals/Crystal{0:D3}", 4), "Prefabs/Crystals/Crystal004"},
        {Format("{0:D3}", -5), "-005"},
        {Format("{0:d5}", 42u), "00042"},
        {Format("{0:D}", 42), "42"},
        {Format("{0:D2}", Kind::Crystal), "03"},
        {Format("{0:f4}", 0.5f), "0.5000"},
        {Format("{0:f4}", 1.23456789), "1.2346"},
        {Format("{0:F1}", -2.25), "-2.2"}, // 2.25 is exact: ties to even
        {Format("{0:f0}", 2.5), "2"},
        {Format("{0:f}", 3.14159), "3.14"},
        {Format("{0:f2}", 7), "7.00"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 1.5), "1.5"},
        {Format("{0}", true), "True"},
        {Format("{0}", std::string("text")), "text"},
        {Format("{0}", 'x'), "x"},
        {Format("{0}", Named{}), "named"},
        {Format("{0}", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Format("{0:D20}", std::numeric_limits<std::int64_t>::min()), "-09223372036854775808"},
        {Format("<color=red>{0}</color>", "oops"), "<color=red>oops</color>"},
        {Format("{{0}} {{{0}}}", 1), "{0} {1}"},
        {Format("[{0,4}|{0,-4}|{0,2:D3}]", 7), "[   7|7   |007]"},
        {Format("no items"), "no items"},
        {Format("{0}?t={1}", "http://host/a", 12), "http://host/a?t=12"},
        {Format("\xE3\x81\x82{0}", 1), "\xE3\x81\x82"
                                       "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(FormatTest, DateParts)
{
    // 2024-01-31 23:59:59.123 at UTC+09:00.
    auto time = sys_days(year(2024) / 1 / 31) + hours(14) + minutes(59) + seconds(59) + milliseconds(123);
    DateTime tokyo{time, hours(9)};
    EXPECT_EQ(tokyo.ToString("yyyyMMdd"), "20240131");
    EXPECT_EQ(tokyo.ToString("HHmmsszzzfff"), "235959+09:00123");
    EXPECT_EQ(Format("{0:yyyyMMdd}t{0:HHmmsszzzfff}", tokyo), "20240131t235959+09:00123");
    EXPECT_EQ(Format("{0:yyyy-MM-dd HH:mm:ss.fff}", tokyo), "2024-01-31 23:59:59.123");

    // The offset decides the day shown; negative offsets with minutes.
    DateTime newfoundland{time, -(hours(3) + minutes(30))};
    EXPECT_EQ(newfoundland.ToString("yyyy-MM-dd HH:mm zzz"), "2024-01-31 11:29 -03:30");
    DateTime utc{sys_days(year(1999) / 12 / 31) + hours(23) + minutes(5), minutes(0)};
    EXPECT_EQ(utc.ToString("yyyyMMddHHmmss zzz"), "19991231230500 +00:00");
    EXPECT_EQ(utc.ToString("\\y\\y yyyy"), "yy 1999");

    // Before 1970 the day still comes from flooring, not truncation.
    DateTime early{sys_days(year(1969) / 12 / 31) + hours(6) + milliseconds(7), minutes(0)};
    EXPECT_EQ(early.ToString("yyyy-MM-dd HH:mm:ss.fff"), "1969-12-31 06:00:00.007");
}

TEST(FormatTest, LocalTimeCarriesTheZoneOffset)
{
    DateTime now = DateTime::Now();
    std::time_t t = system_clock::to_time_t(now.Time);
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(now.UtcOffset, minutes(local.tm_gmtoff / 60));
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &local);
    EXPECT_EQ(now.ToString("yyyyMMddHHmmss"), expected);
}

TEST(FormatTest, BadFormatStringsNameTheStringAndThePosition)
{
    struct Case
    {
        std::string format;
        std::string expected;
    };
    const Case cases[] = {
        {"abc {0", "'{' without a closing '}' at position 4"},
        {"a } b", "unmatched '}'"},
        {"x{}", "does not start with an argument index at position 1"},
        {"{a}", "does not start with an argument index"},
        {"{-1}", "does not start with an argument index"},
        {"{0} {2}", "argument index 2 is out of range (2 given) at position 4"},
        {"{0:X2}", "unknown format \"X2\""},
        {"{0:Dx}", "unknown format \"Dx\""},
        {"{1:D2}", "format \"D2\" needs an integer argument at position 0"},
        {"{0,x}", "bad alignment"},
    };
    for (const auto& c : cases)
    {
        try
        {
            Format(c.format, 1, 2.5);
            ADD_FAILURE() << "no error for " << c.format;
        }
        catch (const FormatError& e)
        {
            std::string message = e.what();
            EXPECT_NE(message.find("\"" + c.format + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
    EXPECT_THROW(Format("{0:f2}", "text"), FormatError);
}

} // namespace
