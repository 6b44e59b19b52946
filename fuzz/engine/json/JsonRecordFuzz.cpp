// Outside bytes read as a configuration record: any input either reads or
// fails with JsonError; nothing else escapes and nothing crashes. What reads
// writes back and reads again to the same text.
#include "engine/json/JsonUtility.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
struct Inner
{
    float mass = 1.f;
    std::vector<std::string> tags;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("mass", mass);
        v.Field("tags", tags);
    }
};

// Covers the kinds of member a record can hold: scalars, a 64-bit integer, text, vectors, a
// quaternion, a nested record, a list of records and a list of lists. A newly supported kind needs
// a member here to be exercised.
struct ConfigRecord
{
    bool isDebugMode = false;
    int count = 0;
    std::int64_t big = 0;
    double ratio = 0;
    std::string text;
    glm::vec2 size{0.f};
    glm::vec3 position{0.f};
    glm::vec4 color{1.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    Inner inner;
    std::vector<Inner> list;
    std::vector<std::vector<int>> grid;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("isDebugMode", isDebugMode);
        v.Field("count", count);
        v.Field("big", big);
        v.Field("ratio", ratio);
        v.Field("text", text);
        v.Field("size", size);
        v.Field("position", position);
        v.Field("color", color);
        v.Field("rotation", rotation);
        v.Field("inner", inner);
        v.Field("list", list);
        v.Field("grid", grid);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ConfigRecord record;
    try
    {
        // Only JsonError counts as a proper refusal. Another exception type passes the handler and
        // ends the run as a finding.
        record = Engine::JsonUtility::FromJson<ConfigRecord>(text);
    }
    catch (const Engine::JsonError&)
    {
        return 0;
    }
    std::string written = Engine::JsonUtility::ToJson(record);
    // This second read stands outside the try block on purpose: text the writer produced must be
    // readable, so a JsonError here is a failure too. Comparing the two texts spares the records
    // an equality operator.
    std::string again = Engine::JsonUtility::ToJson(Engine::JsonUtility::FromJson<ConfigRecord>(written));
    if (again != written)
        std::abort();
    return 0;
}
