/*
 * Checks that records can be written as JSON and read back through their Visit methods, which name
 * each field once for both directions. The sample types cover numbers, text, an enum, vectors,
 * rotations, lists, nested records, optionals and a base class. Several tests compare records by
 * their JSON text, which covers all visited fields at once. Bad input has to raise a JsonError
 * that says what was wrong and, for a field, gives its path. Very deep documents are tested
 * separately, since recursion over them could exhaust the stack.
 */
#include "engine/json/JsonUtility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EscapedText.h"

namespace
{
using Engine::FieldVisitor;
using Engine::JsonError;
namespace JsonUtility = Engine::JsonUtility;

// Written as its number, so Error appears as 2 in the expected text.
enum class Level
{
    Warning = 1,
    Error = 2
};

// Must stay an aggregate, because the tests fill it with braces such as {4.5f, 2}. The default
// mass of 1 makes a member that was left alone differ from one that was read as zero.
struct Stats
{
    float mass = 1.f;
    int hits = 0;
    // The order of the calls is the order of the members in the written text, and the same names
    // are looked up on reading.
    void Visit(FieldVisitor& v)
    {
        v.Field("mass", mass);
        v.Field("hits", hits);
    }
};

struct BaseRecord
{
    int id = 0;
    std::string name = "none";
    void Visit(FieldVisitor& v)
    {
        v.Field("id", id);
        v.Field("name", name);
    }
};

struct Record : BaseRecord
{
    bool flag = false;
    float speed = 2.5f;
    double ratio = 0.25;
    std::int64_t big = 0;
    Level level = Level::Warning;
    glm::vec3 position{0.f};
    // glm takes w first here, so this is the identity rotation.
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    std::vector<int> items;
    Stats stats;
    std::vector<Stats> history;
    // Visit is not virtual and hides the one in the base.
    void Visit(FieldVisitor& v)
    {
        // Without this call id and name would be neither written nor read. Making it first puts
        // them at the front of the text.
        BaseRecord::Visit(v);
        v.Field("flag", flag);
        v.Field("speed", speed);
        v.Field("ratio", ratio);
        v.Field("big", big);
        v.Field("level", level);
        v.Field("position", position);
        v.Field("rotation", rotation);
        v.Field("items", items);
        v.Field("stats", stats);
        v.Field("history", history);
    }
};

// Gives every field a value other than its default, so that a field which is skipped or reset
// shows up in a comparison.
Record Sample()
{
    Record r;
    r.id = 7;
    // Covers both kinds of text: the quotes have to be escaped, while the UTF-8 bytes of one
    // Japanese letter are written unchanged.
    r.name = "ball \"seven\" \xE3\x81\x82";
    r.flag = true;
    // Has to be written as 0.1. Widened to double first, it would come out with the digits of the
    // rounding error.
    r.speed = 0.1f;
    r.ratio = 1.0 / 3.0;
    // 2^40 = 1099511627776 does not fit in 32 bits, so a narrowing on the way would change it.
    r.big = 1LL << 40;
    r.level = Level::Error;
    r.position = {1.f, -2.5f, 3.f};
    // The arguments are w, x, y, z, but the text lists x, y, z, w. The negative y shows whether
    // the components were mixed up.
    r.rotation = glm::quat(0.5f, 0.5f, -0.5f, 0.5f);
    r.items = {1, 2, 3};
    r.stats = {4.5f, 2};
    r.history = {{1.f, 1}, {2.f, 2}};
    return r;
}

TEST(JsonUtilityTest, WritesCompactlyInDeclarationOrderBaseFirst)
{
    // Whole floating-point values keep a ".0", as in 1.0, while integers are written without one.
    EXPECT_EQ(JsonUtility::ToJson(Sample()),
              R"({"id":7,"name":"ball \"seven\" あ","flag":true,"speed":0.1,"ratio":0.3333333333333333,)"
              R"("big":1099511627776,"level":2,"position":{"x":1.0,"y":-2.5,"z":3.0},)"
              R"("rotation":{"x":0.5,"y":-0.5,"z":0.5,"w":0.5},"items":[1,2,3],)"
              R"("stats":{"mass":4.5,"hits":2},"history":[{"mass":1.0,"hits":1},{"mass":2.0,"hits":2}]})");
}

TEST(JsonUtilityTest, RoundTripsEveryFieldKind)
{
    Record back = JsonUtility::FromJson<Record>(JsonUtility::ToJson(Sample()));
    // Record has no equality operator, so its text stands in for one. The direct checks below make
    // sure that the float comes back exactly and that the rotation keeps its component order.
    EXPECT_EQ(JsonUtility::ToJson(back), JsonUtility::ToJson(Sample()));
    EXPECT_EQ(back.speed, 0.1f);
    EXPECT_EQ(back.rotation.w, 0.5f);
    EXPECT_EQ(back.rotation.y, -0.5f);
}

TEST(JsonUtilityTest, ReadsLeniently)
{
    // Unknown members (at any depth) are ignored, missing ones keep their
    // defaults, and zero padding after the closing brace is ignored.
    std::string text =
        R"({"unknown":{"deep":[1,2]},"id":3,"stats":{"hits":9,"extra":"x"},"position":[4,5,6]})";
    // The zero bytes are part of the string's length, so the reader really does get them.
    text.append(std::string(15, '\0'));
    Record r = JsonUtility::FromJson<Record>(text);
    EXPECT_EQ(r.id, 3);
    EXPECT_EQ(r.name, "none");
    EXPECT_EQ(r.speed, 2.5f);
    EXPECT_EQ(r.stats.hits, 9);
    EXPECT_EQ(r.stats.mass, 1.f);
    // A vector may be given as a plain list of its components as well as an object with named
    // ones.
    EXPECT_EQ(r.position, glm::vec3(4, 5, 6));

    // A vector object with some components keeps the others; whole numbers
    // written with a fraction read as integers; null records keep defaults.
    Record partial = JsonUtility::FromJson<Record>(R"({"position":{"y":8},"id":12.0,"stats":null} )");
    // Only y was in the text, so x and z keep the zeros of a fresh record.
    EXPECT_EQ(partial.position, glm::vec3(0, 8, 0));
    EXPECT_EQ(partial.id, 12);
    EXPECT_EQ(partial.stats.mass, 1.f);
}

TEST(JsonUtilityTest, NullMembersReadAsMissing)
{
    // Outside writers put null for "not set": every kind of field keeps its
    // value, in records, lists and vectors alike.
    Record kept = Sample();
    JsonUtility::FromJsonOverwrite(R"({"id":null,"name":null,"flag":null,"speed":null,"ratio":null,)"
                                   R"("big":null,"level":null,"position":null,"rotation":{"x":null},)"
                                   R"("items":null,"stats":{"mass":null,"hits":null},"history":null})",
                                   kept);
    // The record started with no field at its default, so a null that reset one would change this
    // text.
    EXPECT_EQ(JsonUtility::ToJson(kept), JsonUtility::ToJson(Sample()));

    Record fresh = JsonUtility::FromJson<Record>(R"({"items":[1,null,3],"history":[null,{"hits":null}]})");
    // A list is built anew and its elements have no earlier value to keep, so null becomes a
    // default element: 0 for an int, and for a Stats a mass of 1 and no hits.
    EXPECT_EQ(fresh.items, (std::vector<int>{1, 0, 3}));
    ASSERT_EQ(fresh.history.size(), 2u);
    EXPECT_EQ(fresh.history[1].mass, 1.f);
    EXPECT_EQ(fresh.history[1].hits, 0);
}

// For these fields null is a value of its own: it means empty, whereas a plain field treats null
// as if the member were missing. The plain field at the end shows that reading goes on correctly
// after the optionals.
struct Optionals
{
    std::optional<float> hours;
    std::optional<std::string> note;
    std::optional<Stats> stats;
    std::vector<std::optional<int>> marks;
    int after = 0;
    void Visit(FieldVisitor& v)
    {
        v.Field("hours", hours);
        v.Field("note", note);
        v.Field("stats", stats);
        v.Field("marks", marks);
        v.Field("after", after);
    }
};

TEST(JsonUtilityTest, OptionalMembersKeepNullThroughARoundTrip)
{
    Optionals empty;
    empty.marks = {std::nullopt, 4};
    EXPECT_EQ(JsonUtility::ToJson(empty),
              R"({"hours":null,"note":null,"stats":null,"marks":[null,4],"after":0})");
    Optionals back = JsonUtility::FromJson<Optionals>(JsonUtility::ToJson(empty));
    EXPECT_FALSE(back.hours);
    EXPECT_FALSE(back.note);
    EXPECT_FALSE(back.stats);
    ASSERT_EQ(back.marks.size(), 2u);
    EXPECT_FALSE(back.marks[0]);
    EXPECT_EQ(back.marks[1], 4);
    EXPECT_EQ(JsonUtility::ToJson(back), JsonUtility::ToJson(empty));

    Optionals set = JsonUtility::FromJson<Optionals>(
        R"({"hours":4.5,"note":"","stats":{"hits":2},"marks":[null,null,7],"after":3})");
    EXPECT_EQ(set.hours, 4.5f);
    // An empty string is a value and must not be confused with null.
    EXPECT_EQ(set.note, "");
    ASSERT_TRUE(set.stats);
    // The object had no mass, so the new Stats is made with its defaults and only hits is filled
    // in.
    EXPECT_EQ(set.stats->hits, 2);
    EXPECT_EQ(set.marks, (std::vector<std::optional<int>>{std::nullopt, std::nullopt, 7}));
    EXPECT_EQ(set.after, 3);

    // Null empties a set member; a missing member leaves it as it was.
    JsonUtility::FromJsonOverwrite(R"({"hours":null,"after":4})", set);
    EXPECT_FALSE(set.hours);
    EXPECT_EQ(set.note, "");
    EXPECT_EQ(set.after, 4);
}

TEST(JsonUtilityTest, WholeNumbersOutsideTheIntegerRangeAreRefused)
{
    struct Wide
    {
        int small = 0;
        std::int64_t big = 0;
        void Visit(FieldVisitor& v)
        {
            v.Field("small", small);
            v.Field("big", big);
        }
    };
    struct Case
    {
        const char* text;
        // Compared only when the text reads without an error. The cases for small leave it at 0,
        // and their own value is not compared.
        std::int64_t big;  // expected value when it reads
        const char* error; // empty: reads
    };
    // The cases lie on both sides of each limit. 2^63 - 1 fits and 2^63 does not, but as doubles
    // the two are the same number, so a simple comparison with the converted maximum would let
    // 2^63 through. Just below it doubles are 1024 apart, which makes 9223372036854774784 the
    // largest that fits. -2^63 is exact as a double and is therefore accepted with a fraction too.
    const Case cases[] = {
        {R"({"big":9223372036854775807})", INT64_MAX, ""},
        {R"({"big":-9223372036854775808})", INT64_MIN, ""},
        {R"({"big":-9223372036854775808.0})", INT64_MIN, ""},
        // The largest double below 2^63.
        {R"({"big":9223372036854774784.0})", 9223372036854774784, ""},
        {R"({"big":9223372036854775808})", 0, "field 'big': number 9223372036854775808 is out of range"},
        {R"({"big":9223372036854775808.0})", 0, "field 'big': number 9.223372036854776e+18 is out of range"},
        {R"({"big":1e19})", 0, "field 'big': number 1e+19 is out of range"},
        {R"({"small":2147483647.0})", 0, ""},
        {R"({"small":-2147483648.0})", 0, ""},
        {R"({"small":2147483648.0})", 0, "field 'small': number 2147483648.0 is out of range"},
        {R"({"small":-2147483649.0})", 0, "field 'small': number -2147483649.0 is out of range"},
    };
    for (const auto& c : cases)
    {
        try
        {
            Wide w = JsonUtility::FromJson<Wide>(c.text);
            // Reached only if nothing was thrown, so a case that expects an error fails here. In
            // the same way an unexpected error fails the comparison in the catch block.
            EXPECT_STREQ(c.error, "") << c.text;
            EXPECT_EQ(w.big, c.big) << c.text;
        }
        catch (const JsonError& e)
        {
            EXPECT_EQ(std::string(e.what()), c.error) << c.text;
        }
    }
}

// Repeats the opening text and then the closing text, so a depth of 2 gives "[[]]". Other pairs
// nest objects, with the innermost value left out, which does not matter where the depth is
// refused first.
std::string Nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]")
{
    std::string text;
    text.reserve(depth * (open.size() + close.size()));
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(JsonUtilityTest, NestingDeeperThanTheLimitIsRefusedAtParseTime)
{
    // The limit itself is still allowed: 1000 levels parse, and the first case below, with 1001,
    // does not.
    EXPECT_NO_THROW(JsonUtility::Parse(Nested(JsonUtility::MaxNesting)));
    // Brackets inside strings (escaped quotes too) are text, not nesting.
    EXPECT_NO_THROW(JsonUtility::Parse(R"({"s":"\")" + std::string(5000, '[') + "\"}"));
    // The larger cases are 100 times over the limit, so a parser that recursed before checking
    // would risk running out of stack instead of throwing. The error must also win over other
    // faults in the text, such as missing values or brackets.
    const std::string cases[] = {
        Nested(JsonUtility::MaxNesting + 1),
        Nested(100000),
        Nested(100000, R"({"x":)", "}"),
        // A deep first member followed by two more.
        R"({"x":)" + Nested(100000) + R"(,"CurrentStageID":2,"IsFirst":false})",
        // Unclosed: refused by depth before the parser sees the end.
        std::string(100000, '['),
    };
    for (const auto& text : cases)
    {
        try
        {
            JsonUtility::FromJson<Record>(text);
            ADD_FAILURE() << "no error for a document of " << text.size() << " bytes";
        }
        catch (const JsonError& e)
        {
            EXPECT_NE(std::string(e.what()).find("nested deeper than 1000 levels"), std::string::npos)
                << e.what();
        }
    }
}

TEST(JsonUtilityTest, DeepDocumentsGrowAndDieWithoutRecursion)
{
    // Built without the parser, 100,000 levels deep.
    JsonUtility::Json deep = JsonUtility::Json::array();
    for (int i = 0; i < 100000; ++i)
    {
        JsonUtility::Json outer = JsonUtility::Json::object();
        // Moving the value in and the wrapper back out makes each step cheap and adds one level. A
        // copy here would walk the whole depth every time.
        outer["x"] = std::move(deep);
        deep = std::move(outer);
    }
    JsonUtility::Json record = JsonUtility::Json::object();
    record["deep"] = std::move(deep);
    // Points into the deep value. If growing the record copied that value, the child would end up
    // at another address and the comparison below would fail.
    const JsonUtility::Json* inner = &record["deep"]["x"];
    // More members make the member vector grow: the deep value moves along
    // and is never copied.
    for (int i = 0; i < 20; ++i)
        record["member" + std::to_string(i)] = i;
    EXPECT_EQ(&record["deep"]["x"], inner);
    // The deep member plus the twenty added ones.
    EXPECT_EQ(record.size(), 21u);
    JsonUtility::Json list = JsonUtility::Json::array();
    list.push_back(std::move(record));
    // Destroying it here must not recurse either.
}

TEST(JsonUtilityTest, ErrorTextsEscapeBytesThatAreNotUtf8)
{
    // Byte 0x9a cannot begin a character and 0xff never occurs in UTF-8. They stand in a value,
    // outside any string and in a member name, since the parser's message may quote the text
    // around any of these places.
    for (const std::string& text :
         {std::string("{\"a\":\"\x9a\"}"), std::string("\x9a"), std::string("{\"\xff\":1}")})
    {
        try
        {
            JsonUtility::Parse(text);
            ADD_FAILURE() << "no error";
        }
        catch (const JsonError& e)
        {
            const std::string message = e.what();
            // Escaping the message once more changes nothing, so no raw byte is left in it.
            EXPECT_EQ(message, Engine::EscapedText(message));
            EXPECT_TRUE(message.find("\\x9a") != std::string::npos ||
                        message.find("\\xff") != std::string::npos)
                << message;
        }
    }
}

TEST(JsonUtilityTest, BadInputNamesTheMemberAndWhatWasWrong)
{
    struct Case
    {
        std::string text;
        std::string message;
    };
    // A path joins members with dots and list positions with brackets, as in history[1].hits. The
    // limits differ by stage: 1e300 fits a double but not a float, so its field is named, while
    // 1e400 fits neither and is refused while parsing, before any field is known. The text with a
    // zero byte is given its length of 9 so that the byte and the brace after it are included;
    // zeros are skipped only at the end, and a text of nothing else counts as empty.
    const Case cases[] = {
        {R"({"speed":"fast"})", "field 'speed': expected number, got string"},
        {R"({"name":5})", "field 'name': expected string, got number"},
        {R"({"flag":1})", "field 'flag': expected boolean, got number"},
        {R"({"stats":{"mass":"x"}})", "field 'stats.mass': expected number, got string"},
        {R"({"history":[{"mass":1},{"hits":true}]})",
         "field 'history[1].hits': expected number, got boolean"},
        {R"({"items":[1,"2"]})", "field 'items[1]': expected number, got string"},
        {R"({"items":{"a":1}})", "field 'items': expected array, got object"},
        {R"({"stats":[1]})", "field 'stats': expected object, got array"},
        {R"({"position":[1,2]})", "field 'position': expected a vector {x, y, z}, got an array of 2 values"},
        {R"({"position":{"x":"1"}})", "field 'position.x': expected number, got string"},
        {R"({"id":3000000000})", "field 'id': number 3000000000 is out of range"},
        {R"({"id":1.5})", "field 'id': expected a whole number, got 1.5"},
        {R"({"speed":1e300})", "field 'speed': number 1e+300 is out of range"},
        {R"({"position":[1,2,1e39]})", "field 'position[2]': number 1e+39 is out of range"},
        {R"({"speed":1e400})", "malformed JSON: a number is out of range"},
        {R"({"id":1)", "malformed JSON"},
        {std::string("{\"id\":1\0}", 9), "malformed JSON"},
        {"[1,2]", "expected a JSON object, got array"},
        {std::string(4, '\0'), "empty JSON text"},
    };
    for (const auto& c : cases)
    {
        // Made anew for each case, so one failure cannot affect the next.
        Record r = Sample();
        try
        {
            // Some cases fail late, such as the third component of a position after two good ones.
            // The values read before the fault must not reach the record either, as the comparison
            // at the end of the loop checks.
            JsonUtility::FromJsonOverwrite(c.text, r);
            ADD_FAILURE() << "no error for " << c.text;
        }
        catch (const JsonError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A failed read leaves the record as it was.
        EXPECT_EQ(JsonUtility::ToJson(r), JsonUtility::ToJson(Sample())) << c.text;
    }
}

TEST(JsonUtilityTest, OverwriteKeepsFieldsTheTextDoesNotHave)
{
    Record r = Sample();
    JsonUtility::FromJsonOverwrite(R"({"name":"renamed","items":[]})", r);
    EXPECT_EQ(r.name, "renamed");
    // An empty list in the text replaces the old items, unlike a missing one, which leaves history
    // with its two entries.
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.history.size(), 2u);
}

} // namespace

namespace
{
// Uses the reader directly, because FromJson ignores unknown members. In strict mode a misspelt
// name is reported with its full path instead of silently leaving a default.
TEST(JsonReadVisitorTest, StrictReadingRejectsMembersNoFieldReads)
{
    struct Case
    {
        const char* text;
        const char* message; // empty: reads
    };
    // The unknown member stands at the top, in a nested record, in a list element and in a vector,
    // so the strict setting has to carry over to each of these levels. The first case leaves out
    // many fields, which is still allowed.
    const Case cases[] = {
        {R"({"id":1,"stats":{"mass":2}})", ""},
        {R"({"idd":1})", "field 'idd': no such field"},
        {R"({"stats":{"mas":2}})", "field 'stats.mas': no such field"},
        {R"({"history":[{"mass":1},{"hitz":1}]})", "field 'history[1].hitz': no such field"},
        {R"({"position":{"x":1,"q":2}})", "field 'position.q': no such field"},
    };
    for (const auto& c : cases)
    {
        auto json = JsonUtility::ParseObject(c.text);
        Record r;
        Engine::JsonReadVisitor reader(json);
        // Set before Visit, so that it already applies while the nested records are read.
        reader.SetRejectUnknownMembers(true);
        try
        {
            r.Visit(reader);
            // Whether a member is unknown is certain only once Visit has asked for all fields, so
            // this call has to come after it.
            reader.Finish();
            EXPECT_STREQ(c.message, "") << c.text;
        }
        catch (const JsonError& e)
        {
            // Compares the whole message, so additional text would fail the case too.
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}
} // namespace
