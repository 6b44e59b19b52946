/*
 * Checks how QNDebug turns values into stored text, how it assembles its report, and when it
 * records at all. Entries and keys are kept apart: the Add calls append entries, AddKey sets a
 * named value, and Output joins both under the log's name. The static calls do the same on one
 * shared basic log, which the fixture empties before each test so that exact counts can be
 * expected. Recording depends on the current BasicConfig, so several tests switch the debug flag
 * or remove the config midway.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "qn/log/LogViewer.h"
#include "qn/log/QNDebug.h"
#include "tests/qn/log/DebugModeFixture.h"

namespace
{

using QN::QNDebug;

// A type of the test's own, logged through its ToString method.
struct Thing
{
    std::string ToString() const { return "a thing"; }
};

class QNDebugTest : public DebugModeFixture
{
};

TEST_F(QNDebugTest, EntryFormsPerLevel)
{
    QNDebug log("Levels");
    log.AddLog("plain");
    log.AddLogWarning("careful");
    log.AddLogError("broken");
    log.AddLine();
    log.AddLog(42);
    log.AddLog(1.5);
    log.AddLog(true);
    log.AddLog(Thing{});
    // A null C string is a valid argument and is stored as the text "Null".
    const char* none = nullptr;
    log.AddLog(none);
    const std::vector<std::string> expected = {
        "plain",
        "<color=yellow>careful</color>",
        "<color=red>broken</color>",
        std::string(57, '-'),
        "42",
        "1.5",
        "True",
        "a thing",
        "Null",
    };
    EXPECT_EQ(std::vector<std::string>(log.Logs().begin(), log.Logs().end()), expected);
}

// Level tags wrap the finished text, not the format string. With D3 the number 7 is padded to
// three digits, giving "007".
TEST_F(QNDebugTest, FormattedEntriesAreOneEntryInsideTheLevelTags)
{
    struct Case
    {
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*add)(QNDebug&);
        std::string stored;
    };
    const Case cases[] = {
        {[](QNDebug& l) { l.AddLogFormat("stage {0:D3} of {1}", 7, "x"); }, "stage 007 of x"},
        {[](QNDebug& l) { l.AddLogWarningFormat("retry {0}", 2); }, "<color=yellow>retry 2</color>"},
        {[](QNDebug& l) { l.AddLogErrorFormat("{0}/{1}", "a", 1.25f); }, "<color=red>a/1.25</color>"},
        // A bad format is still logged, unformatted, with the reason.
        {[](QNDebug& l) { l.AddLogFormat("{1}", 1); }, ""},
    };
    for (const auto& c : cases)
    {
        QNDebug log("Format");
        c.add(log);
        ASSERT_EQ(log.Logs().size(), 1u);
        // An empty expected text marks the bad format: "{1}" asks for a second argument where one
        // was given. Only the start of the entry is compared, since the reason after it is free
        // text.
        if (c.stored.empty())
            EXPECT_EQ(log.Logs().front().rfind("{1} [not formatted: ", 0), 0u) << log.Logs().front();
        else
            EXPECT_EQ(log.Logs().front(), c.stored);
    }
}

TEST_F(QNDebugTest, StaticCallsGoToTheBasicLog)
{
    QNDebug::Log("one");
    QNDebug::LogWarningFormat("w {0}", "x");
    QNDebug::LogError(3);
    QNDebug::LogKey("k", 5);
    QNDebug& basic = QNDebug::BasicLogObject();
    EXPECT_EQ(basic.LogName(), "BasicLog");
    // Three entries from four calls, because LogKey writes to the key list. The size is asserted
    // so that the indexing below stays in range.
    ASSERT_EQ(basic.Logs().size(), 3u);
    EXPECT_EQ(basic.Logs()[1], "<color=yellow>w x</color>");
    EXPECT_EQ(basic.Logs()[2], "<color=red>3</color>");
    ASSERT_EQ(basic.KeyLogs().size(), 1u);
    EXPECT_EQ(basic.KeyLogs()[0], std::make_pair(std::string("k"), std::string("5")));
}

// A line of 57 equals signs stands before each part that has content, so an empty log is its name
// line alone. Every key line ends in a newline, while entries are joined by newlines with none
// after the last.
TEST_F(QNDebugTest, OutputParts)
{
    const std::string rule(57, '=');
    QNDebug log("Net");
    EXPECT_EQ(log.Output(), "LogName: Net\n");

    log.AddKey("url", "http://x");
    log.AddKey("code", 200);
    EXPECT_EQ(log.Output(), "LogName: Net\n" + rule + "\nurl: http://x\ncode: 200\n");

    log.AddLog("a");
    log.AddLog("b");
    EXPECT_EQ(log.LogString(), "a\nb");
    EXPECT_EQ(log.Output(), "LogName: Net\n" + rule + "\nurl: http://x\ncode: 200\n" + rule + "\na\nb");

    QNDebug entriesOnly("E");
    entriesOnly.AddLog("only");
    EXPECT_EQ(entriesOnly.Output(), "LogName: E\n" + rule + "\nonly");
}

// Setting a known key replaces its value in place instead of moving it to the end or adding a
// second pair.
TEST_F(QNDebugTest, SettingAKeyAgainKeepsItsPlace)
{
    QNDebug::LogKey("first", "1");
    QNDebug::LogKey("second", "2");
    QNDebug::LogKey("first", "again");
    const auto& keys = QNDebug::BasicLogObject().KeyLogs();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].first, "first");
    EXPECT_EQ(keys[0].second, "again");
    EXPECT_EQ(keys[1].first, "second");
}

TEST_F(QNDebugTest, ClearEmptiesEntriesAndKeysAndWorksWithDebugOff)
{
    QNDebug log("C");
    log.AddLog("x");
    log.AddKey("k", "v");
    // Unlike the Add calls, Clear must not depend on the debug flag, or entries recorded earlier
    // could not be removed once it is off.
    SetDebugMode(false);
    log.Clear();
    EXPECT_TRUE(log.Logs().empty());
    EXPECT_TRUE(log.KeyLogs().empty());
    EXPECT_EQ(log.Output(), "LogName: C\n");
}

// The same object is used across both switches, so a flag remembered at construction would fail
// here. What is dropped while debug is off does not turn up later.
TEST_F(QNDebugTest, DebugModeIsReadOnEveryCall)
{
    QNDebug log("Toggle");
    log.AddLog("on");
    SetDebugMode(false);
    EXPECT_FALSE(QNDebug::IsActiveLog());
    log.AddLog("off");
    log.AddLogWarning("off");
    log.AddLogErrorFormat("{0}", "off");
    log.AddKey("off", 1);
    log.AddLine();
    QNDebug::Log("off");
    SetDebugMode(true);
    log.AddLog("on again");
    EXPECT_EQ(std::vector<std::string>(log.Logs().begin(), log.Logs().end()),
              (std::vector<std::string>{"on", "on again"}));
    EXPECT_TRUE(log.KeyLogs().empty());
    EXPECT_TRUE(QNDebug::BasicLogObject().Logs().empty());
}

TEST_F(QNDebugTest, NoConfigMeansNoLogging)
{
    QN::BasicConfig::SetInstance(nullptr);
    // Removing the instance is not enough, because the config can be loaded again from the
    // content. Emptying the cache and pointing at a folder that does not exist closes that way
    // too.
    Engine::Resources::ClearCache();
    Engine::Resources::SetContentDirectory("/nonexistent-content");
    EXPECT_FALSE(QNDebug::IsActiveLog());
    QNDebug::Log("dropped");
    EXPECT_TRUE(QNDebug::BasicLogObject().Logs().empty());
    Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
    // Drops whatever was cached under the nonexistent folder, so later tests load from the real
    // content.
    Engine::Resources::ClearCache();
}

// Creating a log makes the viewer only when debug mode and the log's own flag are both on. Each of
// the first two logs fails one of these conditions.
TEST_F(QNDebugTest, ViewerOnlyWithDebugModeAndShowGui)
{
    // The basic log of this process may have made one already.
    if (QN::LogViewer* earlier = QN::LogViewer::Instance())
        Engine::DestroyImmediate(earlier->GetGameObject());
    ASSERT_EQ(QN::LogViewer::Instance(), nullptr);
    SetDebugMode(false);
    {
        // The inner block ends this log before debug mode comes back on.
        QNDebug hidden("Hidden", true);
        EXPECT_EQ(QN::LogViewer::Instance(), nullptr);
    }
    SetDebugMode(true);
    QNDebug notShown("NotShown", false);
    EXPECT_EQ(QN::LogViewer::Instance(), nullptr);
    {
        QNDebug shown("Shown", true);
        QN::LogViewer* viewer = QN::LogViewer::Instance();
        ASSERT_NE(viewer, nullptr);
        // The log made with false is still alive here, yet it is not listed.
        EXPECT_EQ(viewer->DebugList(), std::vector<QNDebug*>{&shown});
        EXPECT_EQ(viewer->GetGameObject()->Name(), "QN.LogViewer");
    }
    // A log that goes away leaves the list.
    EXPECT_TRUE(QN::LogViewer::Instance()->DebugList().empty());
}

} // namespace
