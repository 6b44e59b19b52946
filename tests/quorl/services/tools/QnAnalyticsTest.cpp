// `qn analytics` over a database written by the local analytics store.
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "tests/quorl/services/analytics/AnalyticsTestSupport.h"

namespace Quorl::Services
{
namespace
{

// Status stays -1 when the pipe cannot be opened, so a run that never started is not mistaken for
// exit status 0.
struct Result
{
    int Status = -1;
    std::string Output;
};

// Runs qn with the arguments (test-made paths and fixed words only).
Result Qn(const std::string& arguments)
{
    // Standard error is folded into standard output, so error messages land in Output as well.
    const std::string command =
        std::string(QUORL_BINARY_DIR) + "/tools/qn/qn analytics " + arguments + " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 4096> buffer{};
    // A line longer than 4095 characters arrives in several pieces, which the appending joins
    // again.
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        result.Output += buffer.data();
    // This is the wait status, not the plain exit code (exit 1 reads as 256 on Linux), so the
    // tests compare it with 0 only.
    result.Status = pclose(pipe);
    return result;
}

class QnAnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is local to SetUp, so it is destroyed before a test starts qn on the same
        // file.
        AnalyticsEventStore store(file);
        auto add = [&store](const char* service, const char* kind, const char* name, const char* parameter,
                            const char* value, const char* status)
        {
            store.Append(AnalyticsEvent{std::chrono::system_clock::now(), service, kind, name, parameter,
                                        value, status});
        };
        // Three of the four names contain "Stage"; only activate_app does not. The summary test
        // counts on this.
        add("event-analytics", "event", "StageScene", "ClearStage", "5", "");
        add("progression-analytics", "design", "StageScene:ClearStage_05", "", "", "");
        add("progression-analytics", "progression", "ClearStage_05", "", "", "Complete");
        add("social-platform", "activation", "activate_app", "", "quorl", "");
    }

    Testing::TempFolder folder;
    // Declared after folder because its initialiser uses folder, and members are initialised in
    // declaration order.
    std::string file = (folder.Path() / "analytics.sqlite").string();
};

TEST_F(QnAnalyticsTest, ListsAndFilters)
{
    Result all = Qn("list --db " + file);
    ASSERT_EQ(all.Status, 0) << all.Output;
    // The match begins at the tab before the service, so whatever the line starts with is left
    // open.
    EXPECT_NE(all.Output.find("\tevent-analytics\tevent\tStageScene\tClearStage\t5\t\n"), std::string::npos)
        << all.Output;
    // An empty parameter and an empty value still take their columns, hence three tabs in a row
    // before the status.
    EXPECT_NE(all.Output.find("\tprogression-analytics\tprogression\tClearStage_05\t\t\tComplete\n"),
              std::string::npos);

    // Only the folder is given here, so qn has to find analytics.sqlite in it by itself.
    Result progression =
        Qn("list --data-dir " + folder.Path().string() + " --service progression-analytics --json");
    ASSERT_EQ(progression.Status, 0) << progression.Output;
    EXPECT_NE(progression.Output.find("\"name\": \"StageScene:ClearStage_05\""), std::string::npos);
    EXPECT_EQ(progression.Output.find("activate_app"), std::string::npos);

    Result summary = Qn("summary --db " + file + " --name Stage");
    ASSERT_EQ(summary.Status, 0) << summary.Output;
    // The name filter matches parts of names: StageScene, StageScene:ClearStage_05 and
    // ClearStage_05 give 3.
    EXPECT_NE(summary.Output.find("3\t(all)"), std::string::npos) << summary.Output;
}

TEST_F(QnAnalyticsTest, AMissingDatabaseIsAClearError)
{
    Result missing = Qn("list --db " + (folder.Path() / "none.sqlite").string());
    EXPECT_NE(missing.Status, 0);
    // The text is checked too, since a non-zero status alone could come from another failure.
    EXPECT_NE(missing.Output.find("does not exist"), std::string::npos) << missing.Output;
}

} // namespace
} // namespace Quorl::Services
