/*
 * Checks that input timelines load correctly and that faulty ones are refused with a message that
 * leads to the fault. Good and bad files are read from the test data folder through
 * LoadInputTimeline, while the finer rules are fed as strings to ParseInputTimeline. Both give
 * back an empty result on failure and fill in an error string, and the tests search that string
 * for the source name, the line and the reason.
 */
#include <gtest/gtest.h>

#include "engine/input/InputTimeline.h"

namespace Engine
{
namespace
{

// The folder comes from a macro set by the build, so the tests do not depend on the working
// directory.
std::string Data(const char* name)
{
    return std::string(QUORL_TEST_DATA_DIR) + "/input/" + name;
}

TEST(InputTimelineTest, ReadsFramesAndTouches)
{
    std::string error;
    const auto timeline = LoadInputTimeline(Data("drag.json"), error);
    ASSERT_TRUE(timeline) << error;
    ASSERT_EQ(timeline->Frames.size(), 4u);
    // Entries carry their own frame number, so index 2 is frame 5: frames may be skipped.
    EXPECT_EQ(timeline->Frames[2].Frame, 5);
    ASSERT_EQ(timeline->Frames[2].Touches.size(), 1u);
    EXPECT_EQ(timeline->Frames[2].Touches[0].Position, glm::vec2(270.f, 500.f));
    EXPECT_TRUE(timeline->Frames[3].Touches.empty());
}

TEST(InputTimelineTest, BadFilesFailNamingTheLine)
{
    struct Case
    {
        const char* File;
        std::string Expected;
    };
    // Expected texts are searched for, not compared whole, because the message may carry the full
    // path in front of the file name.
    const Case cases[] = {
        {"not_json.json", "not_json.json line 4: not valid JSON"},
        {"out_of_order.json",
         "out_of_order.json line 6: frame 7 comes after frame 9; frames must be increasing"},
        {"bad_touch.json", "bad_touch.json line 4: finger 1: \"position\" must be [x, y] in pixels"},
        {"missing.json", "cannot open the input timeline"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(LoadInputTimeline(Data(c.File), error));
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    }
}

TEST(InputTimelineTest, EntryShapesAreChecked)
{
    struct Case
    {
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        {"[]", "t line 1: the timeline must be an object with a \"frames\" list"},
        {"{\"frames\": [\n 5\n]}", "t line 2: each entry of \"frames\" must be an object"},
        {"{\"frames\": [\n{\"frame\": -1, \"touches\": []}]}", "t line 2: \"frame\" must be a whole number"},
        {"{\"frames\": [{\"frame\": 1}]}", "t line 1: frame 1: \"touches\" must be a list"},
        {"{\"frames\": [{\"frame\": 1, \"touches\": [\n{\"fingerId\": 0, \"position\": [0, 0]},\n"
         "{\"fingerId\": 0, \"position\": [1, 1]}]}]}",
         "t line 3: frame 1: finger 0 is listed twice"},
        {"{\"frames\": [{\"frame\": 1, \"touches\": [{\"fingerId\": 0, \"position\": [0, 0], \"phase\": "
         "\"x\"}]}]}",
         "t line 1: finger 0: \"phase\" may only be \"Ended\" or \"Canceled\""},
        {"{\"frames\": [{\"frame\": 1, \"touches\": [{\"position\": [0, 0]}]}]}",
         "t line 1: \"fingerId\" must be a whole number from 0 to 1000"},
        {"{\"frames\": [{\"time\": 0.5, \"touches\": []},\n{\"frame\": 9, \"touches\": []}]}",
         "t line 2: either every entry has a \"time\" or none has"},
        {"{\"frames\": [{\"time\": 0.5, \"touches\": []},\n{\"time\": 0.5, \"touches\": []}]}",
         "t line 2: time 0.5 comes after time 0.5; times must be increasing"},
        {"{\"frames\": [{\"time\": -1, \"touches\": []}]}", "t line 1: \"time\" must be a number of seconds"},
        {"{\"frames\": [{\"touches\": []}]}", "t line 1: each entry needs a \"frame\""},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(ParseInputTimeline(c.Text, "t", error)) << c.Text;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    }
}

TEST(InputTimelineTest, LinesStayRightDeepIntoALongTimeline)
{
    // One entry per line, as recordings are written; the fault is near the end.
    const int entries = 20000;
    std::string text = "{\"frames\": [\n";
    for (int i = 1; i <= entries; ++i)
        text += "{\"frame\": " + std::to_string(i == entries - 1 ? 1 : i) +
                ", \"touches\": [{\"fingerId\": 0, \"position\": [270, 700]}]},\n";
    text += "{\"frame\": " + std::to_string(entries + 1) + ", \"touches\": []}\n]}\n";
    std::string error;
    EXPECT_FALSE(ParseInputTimeline(text, "long", error));
    EXPECT_NE(error.find("long line " + std::to_string(entries) + ": frame 1 comes after frame " +
                         std::to_string(entries - 2)),
              std::string::npos)
        << error;

    // Broken JSON on the last line.
    text.resize(text.size() - 3);
    text += "}}\n";
    EXPECT_FALSE(ParseInputTimeline(text, "long", error));
    EXPECT_NE(error.find("long line " + std::to_string(entries + 3) + ": not valid JSON"), std::string::npos)
        << error;
}

} // namespace
} // namespace Engine
