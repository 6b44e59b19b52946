#include "engine/json/JsonUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Engine::FieldVisitor;
using Engine::JsonError;
namespace JsonUtility = Engine::JsonUtility;

enum class Level
{
    Warning = 1,
    Error = 2
};

struct Stats
{
    float mass = 1.f;
    int hits = 0;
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
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    std::vector<int> items;
    Stats stats;
    std::vector<Stats> history;
    void Visit(FieldVisitor& v)
    {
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

Record Sample()
{
    Record r;
    r.id = 7;
    r.name = "ball \"seven\" \xE3\x81\x82";
    r.flag = true;
    r.speed = 0.1f;
    r.ratio = 1.0 / 3.0;
    r.big = 1LL << 40;
    r.level = Level::Error;
    r.position = {1.f, -2.5f, 3.f};
    r.rotation = glm::quat(0.5f, 0.5f, -0.5f, 0.5f);
    r.items = {1, 2, 3};
    r.stats = {4.5f, 2};
    r.history = {{1.f, 1}, {2.f, 2}};
    return r;
}

TEST(JsonUtilityTest, WritesCompactlyInDeclarationOrderBaseFirst)
{
    EXPECT_EQ(JsonUtility::ToJson(Sample()),
              R"({"id":7,"name":"ball \"seven\" あ","flag":true,"speed":0.1,"ratio":0.3333333333333333,)"
              R"("big":1099511627776,"level":2,"position":{"x":1.0,"y":-2.5,"z":3.0},)"
              R"("rotation":{"x":0.5,"y":-0.5,"z":0.5,"w":0.5},"items":[1,2,3],)"
              R"("stats":{"mass":4.5,"hits":2},"history":[{"mass":1.0,"hits":1},{"mass":2.0,"hits":2}]})");
}

TEST(JsonUtilityTest, RoundTripsEveryFieldKind)
{
    Record back = JsonUtility::FromJson<Record>(JsonUtility::ToJson(Sample()));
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
    text.append(std::string(15, '\0'));
    Record r = JsonUtility::FromJson<Record>(text);
    EXPECT_EQ(r.id, 3);
    EXPECT_EQ(r.name, "none");
    EXPECT_EQ(r.speed, 2.5f);
    EXPECT_EQ(r.stats.hits, 9);
    EXPECT_EQ(r.stats.mass, 1.f);
    EXPECT_EQ(r.position, glm::vec3(4, 5, 6));

    // A vector object with some components keeps the others; whole numbers
    // written with a fraction read as integers; null records keep defaults.
    Record partial = JsonUtility::FromJson<Record>(R"({"position":{"y":8},"id":12.0,"stats":null} )");
    EXPECT_EQ(partial.position, glm::vec3(0, 8, 0));
    EXPECT_EQ(partial.id, 12);
    EXPECT_EQ(partial.stats.mass, 1.f);
}

TEST(JsonUtilityTest, BadInputNamesTheMemberAndWhatWasWrong)
{
    struct Case
    {
        std::string text;
        std::string message;
    };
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
        {R"({"speed":null})", "field 'speed': expected number, got null"},
        {R"({"id":1)", "malformed JSON"},
        {std::string("{\"id\":1\0}", 9), "malformed JSON"},
        {"[1,2]", "expected a JSON object, got array"},
        {std::string(4, '\0'), "empty JSON text"},
    };
    for (const auto& c : cases)
    {
        Record r = Sample();
        try
        {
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
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.history.size(), 2u);
}

} // namespace

namespace
{
TEST(JsonReadVisitorTest, StrictReadingRejectsMembersNoFieldReads)
{
    struct Case
    {
        const char* text;
        const char* message; // empty: reads
    };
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
        reader.SetRejectUnknownMembers(true);
        try
        {
            r.Visit(reader);
            reader.Finish();
            EXPECT_STREQ(c.message, "") << c.text;
        }
        catch (const JsonError& e)
        {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}
} // namespace
