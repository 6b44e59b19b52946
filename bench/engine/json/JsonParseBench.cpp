// Parsing outside JSON: the engine's Parse (nesting check, then the library's
// parser into the engine's ordered document) beside the library's own ordered
// parse of the same text, on a tracker-like answer and on one wide object
// whose member list grows many times.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/json/JsonUtility.h"

namespace
{
// Builds each test text once, before the timed loop, and passes it with a parsing lambda to the
// shared Run template, so the engine and library versions of a case differ only in that lambda.
// The text is a temporary in the call to Run and lives until Run returns, so the reference held
// there stays valid.
std::string TrackerAnswer()
{
    std::string text = R"({"issues":[)";
    for (int i = 0; i < 100; ++i)
    {
        // The comma goes before each record but the first, because JSON allows no trailing comma.
        if (i > 0)
            text += ",";
        text += R"({"id":)" + std::to_string(i) +
                R"(,"project":{"id":1,"name":"Demo"},"tracker":{"id":1,"name":"Bug"},)"
                R"("status":{"id":1,"name":"New","is_closed":false},"subject":"Estimated task",)"
                R"("description":"Issue with estimated hours and done ratio","start_date":null,)"
                R"("due_date":null,"done_ratio":30,"estimated_hours":4.5,"custom_fields":[)"
                R"({"id":3,"name":"Platforms","multiple":true,"value":["Linux","Android"]}],)"
                R"("created_on":"2026-12-25T10:19:16Z","updated_on":"2026-12-25T10:19:16Z"})";
    }
    return text + R"(],"total_count":100,"offset":0,"limit":100})";
}

std::string WideObject()
{
    std::string text = "{";
    // The names run from m0 to m1999 without a repeat, so each entry adds a new member instead of
    // replacing one.
    for (int i = 0; i < 2000; ++i)
        text += (i > 0 ? ",\"m" : "\"m") + std::to_string(i) + R"(":{"a":[1,2,3],"b":"text"})";
    return text + "}";
}

template <class Parse> void Run(benchmark::State& state, const std::string& text, Parse parse)
{
    // The parsed document is a temporary that dies at the end of this statement, so freeing it is
    // timed along with parsing it.
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_EngineParse_TrackerAnswer(benchmark::State& state)
{
    Run(state, TrackerAnswer(), [](const std::string& t) { return Engine::JsonUtility::Parse(t); });
}
void BM_LibraryParse_TrackerAnswer(benchmark::State& state)
{
    Run(state, TrackerAnswer(), [](const std::string& t) { return nlohmann::ordered_json::parse(t); });
}
void BM_EngineParse_WideObject(benchmark::State& state)
{
    Run(state, WideObject(), [](const std::string& t) { return Engine::JsonUtility::Parse(t); });
}
void BM_LibraryParse_WideObject(benchmark::State& state)
{
    Run(state, WideObject(), [](const std::string& t) { return nlohmann::ordered_json::parse(t); });
}
} // namespace

BENCHMARK(BM_EngineParse_TrackerAnswer);
BENCHMARK(BM_LibraryParse_TrackerAnswer);
BENCHMARK(BM_EngineParse_WideObject);
BENCHMARK(BM_LibraryParse_WideObject);
