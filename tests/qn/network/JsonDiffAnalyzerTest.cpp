/*
 * Checks how two JSON texts are compared for display. Both texts are brought to one sorted,
 * indented form and compared line by line, with deleted lines in cyan, inserted ones in magenta
 * and shared ones in white. A second path compares member names alone and gives a JSON tree of "-"
 * and "+" marks, which takes the same colours. The last test covers removing session members from
 * a response.
 */
#include <gtest/gtest.h>

#include "qn/network/JsonDiffAnalyzer.h"

using QN::Network::JsonDiffAnalyzer;
using Json = JsonDiffAnalyzer::Json;

TEST(JsonDiffAnalyzerTest, NormalizeSortsMembersAtEveryDepth)
{
    EXPECT_EQ(JsonDiffAnalyzer::Normalize(R"({"b":1,"a":{"d":2,"c":3},"e":[{"z":1,"y":null}]})"),
              "{\n  \"a\": {\n    \"c\": 3,\n    \"d\": 2\n  },\n  \"b\": 1,\n  \"e\": [\n    {\n      "
              "\"y\": null,\n"
              "      \"z\": 1\n    }\n  ]\n}");
    EXPECT_THROW(JsonDiffAnalyzer::Normalize("{broken"), nlohmann::json::parse_error);
}

TEST(JsonDiffAnalyzerTest, DiffColoursLinesByOperation)
{
    EXPECT_EQ(JsonDiffAnalyzer::Diff(R"({"a":1,"b":2})", R"({"b":2,"a":1})"),
              "<color=white>{\n  \"a\": 1,\n  \"b\": 2\n}</color>\n");
    // Neighbouring lines with the same operation share one tag, and the last newline of a run goes
    // behind the closing tag.
    EXPECT_EQ(JsonDiffAnalyzer::Diff(R"({"a":1,"b":2,"c":3})", R"({"a":1,"b":5,"c":3})"),
              "<color=white>{\n  \"a\": 1,</color>\n"
              "<color=cyan>  \"b\": 2,</color>\n"
              "<color=magenta>  \"b\": 5,</color>\n"
              "<color=white>  \"c\": 3\n}</color>\n");
    const auto diffs = JsonDiffAnalyzer::DiffLineMode("x\ny\n", "x\nz\n");
    ASSERT_EQ(diffs.size(), 3u);
    EXPECT_EQ(diffs[0].Text, "x\n");
    EXPECT_EQ(diffs[1].Op, JsonDiffAnalyzer::Operation::Delete);
    EXPECT_EQ(diffs[2].Text, "z\n");
}

TEST(JsonDiffAnalyzerTest, DiffKeyReportsNamesOnOneSideOnly)
{
    const Json result = JsonDiffAnalyzer::DiffKey(R"({"a":1,"b":{"x":1}})", R"({"b":{"y":1},"c":2})");
    EXPECT_EQ(result.dump(), R"({"a":"-","b":{"x":"-","y":"+"},"c":"+"})");
    // Differing values under the same name are no difference, and arrays of plain values add
    // nothing.
    EXPECT_TRUE(JsonDiffAnalyzer::DiffKey(R"({"a":1,"b":[1]})", R"({"a":2,"b":[3]})").empty());
    // Elements are not matched by content: p counts as removed although the second element on the
    // right has it. The result carries no array index.
    EXPECT_EQ(JsonDiffAnalyzer::DiffKey(R"({"l":[{"p":1}]})", R"({"l":[{"q":1},{"p":1}]})").dump(),
              R"({"l":{"p":"-","q":"+"}})");
    EXPECT_EQ(JsonDiffAnalyzer::ToColoredString(result),
              "<color=white>{</color>\n<color=cyan>  \"a\": \"-\",</color>\n<color=white>  \"b\": {</color>\n"
              "<color=cyan>    \"x\": \"-\",</color>\n<color=magenta>    \"y\": \"+\"</color>\n"
              "<color=white>  },</color>\n<color=magenta>  \"c\": \"+\"</color>\n<color=white>}</color>\n");
}

TEST(JsonDiffAnalyzerTest, ExcludeEssentialParamStripsSessionMembersInPlace)
{
    Json response =
        Json::parse(R"({"timestamp":1,"data":{"sessionid":"s","uid":"u","pwd":"p","shared_key":"k",)"
                    R"("url_update":"x","ep_api":"e"}})");
    Json& same = JsonDiffAnalyzer::ExcludeEssentialParam(response);
    EXPECT_EQ(&same, &response);
    // The dump keeps timestamp before data, so this Json type preserves insertion order instead of
    // sorting.
    EXPECT_EQ(response.dump(), R"({"timestamp":1,"data":{"ep_api":"e"}})");
    for (const char* text : {R"({"a":1})", R"({"data":[1]})", R"({"data":"x"})"})
    {
        Json j = Json::parse(text);
        EXPECT_EQ(JsonDiffAnalyzer::ExcludeEssentialParam(j).dump(), text);
    }
}
