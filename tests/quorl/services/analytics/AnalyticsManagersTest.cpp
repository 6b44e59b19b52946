// The two analytics wrappers: the event table checked against the rows the
// local services store, the initialisation rules and the guards.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qn/config/BasicConfig.h"
#include "qn/log/QNDebug.h"
#include "quorl/services/ServiceLog.h"
#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "quorl/services/analytics/EventAnalyticsManager.h"
#include "quorl/services/analytics/LocalEventAnalyticsSdk.h"
#include "quorl/services/analytics/LocalProgressionAnalyticsSdk.h"
#include "quorl/services/analytics/ProgressionAnalyticsManager.h"
#include "tests/quorl/services/analytics/AnalyticsTestSupport.h"

namespace Quorl
{
namespace
{

using Services::AnalyticsEventStore;
using Services::DependencyStatus;
using Services::StoredEvent;
using Testing::ErrorLines;
using Testing::FakeEventSdk;
using Testing::TempFolder;

// What a row says, without its id and time.
std::string Describe(const StoredEvent& row)
{
    // Joins six fields with a separator. Empty fields stay visible as gaps, so a value in the
    // wrong column changes the text: app_open reads "event-analytics | event | app_open |  |  | ".
    return row.Service + " | " + row.Kind + " | " + row.Name + " | " + row.ParameterName + " | " + row.Value +
           " | " + row.ProgressionStatus;
}

// Keeps the order of the rows, so comparing the result with a list checks content, order and count
// in one step.
std::vector<std::string> Describe(const std::vector<StoredEvent>& rows)
{
    std::vector<std::string> lines;
    for (const auto& row : rows)
        lines.push_back(Describe(row));
    return lines;
}

// Puts both wrappers on top of one real store, so a test can check the combined rows of the two
// services in the order they were sent. The managers are static and outlive a test, which is why
// TearDown has to detach them.
class LocalAnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = std::make_shared<AnalyticsEventStore>(folder.Path() / AnalyticsEventStore::FileName);
        eventSdk = std::make_shared<Services::LocalEventAnalyticsSdk>(store);
        EventAnalyticsManager::Use(eventSdk);
        ProgressionAnalyticsManager::Use(std::make_shared<Services::LocalProgressionAnalyticsSdk>(store));
    }
    void TearDown() override
    {
        // The order matters: the managers let go of their SDKs first, then the fixture drops its
        // own reference to the event SDK, which waits for a check still running, and the store
        // closes last, when no SDK can write to it.
        EventAnalyticsManager::Use(nullptr);
        ProgressionAnalyticsManager::Use(nullptr);
        eventSdk.reset();
        store->Close();
    }

    // The event service finishes its check on another thread, so the loop waits for the callback,
    // and ready has to be atomic. The progression service is ready as soon as Initialize returns.
    // Waiting first also ensures that app_open is already recorded when this method returns.
    void InitializeBoth()
    {
        std::atomic<bool> ready{false};
        EventAnalyticsManager::Initialize([&ready] { ready = true; });
        while (!ready)
            std::this_thread::yield();
        ProgressionAnalyticsManager::Initialize();
    }

    // Rows stored after `afterId`.
    std::vector<StoredEvent> RowsAfter(std::int64_t afterId)
    {
        // The rows are read from the file, so pending events must be written first. Without the
        // flush a test could miss rows it has just sent, or wrongly find that nothing was sent.
        store->Flush();
        std::vector<StoredEvent> rows;
        for (auto& row : AnalyticsEventStore::Query(store->File()))
            if (row.Id > afterId)
                rows.push_back(row);
        return rows;
    }
    std::int64_t LastId()
    {
        store->Flush();
        auto rows = AnalyticsEventStore::Query(store->File(), {.Limit = 1, .NewestFirst = true});
        // Zero for an empty store fits RowsAfter, where an afterId of 0 selects the whole table.
        return rows.empty() ? 0 : rows.front().Id;
    }

    // Declared first so that it is destroyed last. Members go in reverse order, so the store has
    // released the database file before its folder goes away.
    TempFolder folder;
    std::shared_ptr<AnalyticsEventStore> store;
    std::shared_ptr<Services::LocalEventAnalyticsSdk> eventSdk;
};

TEST_F(LocalAnalyticsTest, EventTableAsStoredByBothServices)
{
    InitializeBoth();
    // The app-open event went out when the check succeeded.
    EXPECT_EQ(Describe(RowsAfter(0)),
              std::vector<std::string>{"event-analytics | event | app_open |  |  | "});

    // The two senders are separate because the wrappers do not share all method names: the reset
    // button is SendResetEvent on one and SendResetButtonEvent on the other.
    struct Case
    {
        const char* moment;
        std::function<void()> sendEvents;
        std::function<void()> sendProgression;
        std::vector<std::string> rows;
    };
    // Each moment gives one row from the event service, then a design row and a progression row
    // from the other. The event service stores the plain stage number, while the progression names
    // pad it to two digits: 5 becomes "5" and "ClearStage_05", and 100 stays "ClearStage_100".
    // Stage results have the status Complete; boot, the reset button and continue have Start.
    const Case cases[] = {
        {"boot",
         [] { EventAnalyticsManager::SendBootEvent(); },
         [] { ProgressionAnalyticsManager::SendBootEvent(); },
         {"event-analytics | event | Boot | Boot | Boot | ", "progression-analytics | design | Boot |  |  | ",
          "progression-analytics | progression | BootProgress |  |  | Start"}},
        {"stage 5 cleared",
         [] { EventAnalyticsManager::SendClearStageEvent(5); },
         [] { ProgressionAnalyticsManager::SendClearStageEvent(5); },
         {"event-analytics | event | StageScene | ClearStage | 5 | ",
          "progression-analytics | design | StageScene:ClearStage_05 |  |  | ",
          "progression-analytics | progression | ClearStage_05 |  |  | Complete"}},
        {"stage 100 cleared",
         [] { EventAnalyticsManager::SendClearStageEvent(100); },
         [] { ProgressionAnalyticsManager::SendClearStageEvent(100); },
         {"event-analytics | event | StageScene | ClearStage | 100 | ",
          "progression-analytics | design | StageScene:ClearStage_100 |  |  | ",
          "progression-analytics | progression | ClearStage_100 |  |  | Complete"}},
        {"2048 goal on stage 7",
         [] { EventAnalyticsManager::Send2048StageEvent(7); },
         [] { ProgressionAnalyticsManager::Send2048StageEvent(7); },
         {"event-analytics | event | StageScene | Goal2048Stage | 7 | ",
          "progression-analytics | design | StageScene:2048Stage_07 |  |  | ",
          "progression-analytics | progression | 2048Stage_07 |  |  | Complete"}},
        {"other goal on stage 12",
         [] { EventAnalyticsManager::SendNot2048StageEvent(12); },
         [] { ProgressionAnalyticsManager::SendNot2048StageEvent(12); },
         {"event-analytics | event | StageScene | NotGoal2048Stage | 12 | ",
          "progression-analytics | design | StageScene:Not2048Stage_12 |  |  | ",
          "progression-analytics | progression | Not2048Stage_12 |  |  | Complete"}},
        {"stage 3 reset",
         [] { EventAnalyticsManager::SendResetStageEvent(3); },
         [] { ProgressionAnalyticsManager::SendResetStageEvent(3); },
         {"event-analytics | event | StageScene | ResetStage | 3 | ",
          "progression-analytics | design | StageScene:ResetStage_03 |  |  | ",
          "progression-analytics | progression | ResetStage_03 |  |  | Complete"}},
        {"reset button",
         [] { EventAnalyticsManager::SendResetEvent(); },
         [] { ProgressionAnalyticsManager::SendResetButtonEvent(); },
         {"event-analytics | event | StageScene | ClickButton | Reset | ",
          "progression-analytics | design | ResetButton |  |  | ",
          "progression-analytics | progression | ResetButton |  |  | Start"}},
        {"continue",
         [] { EventAnalyticsManager::SendContinueEvent(); },
         [] { ProgressionAnalyticsManager::SendContinueEvent(); },
         {"event-analytics | event | ResultScene | ClickButton | Continue | ",
          "progression-analytics | design | SendContinue |  |  | ",
          "progression-analytics | progression | SendContinue |  |  | Start"}},
    };
    for (const Case& c : cases)
    {
        // Marks the end of the table before sending, so each case sees its own rows and an
        // unexpected extra row makes it fail.
        const std::int64_t before = LastId();
        c.sendEvents();
        c.sendProgression();
        EXPECT_EQ(Describe(RowsAfter(before)), c.rows) << c.moment;
    }
}

TEST_F(LocalAnalyticsTest, SendsBeforeInitialisationAreDropped)
{
    // SetUp has installed both SDKs but has not initialised them. Having an SDK is therefore not
    // enough for a send to go through.
    EXPECT_FALSE(EventAnalyticsManager::IsInitialized());
    EXPECT_FALSE(ProgressionAnalyticsManager::IsInitialized());
    EXPECT_NO_THROW({
        EventAnalyticsManager::SendBootEvent();
        EventAnalyticsManager::SendClearStageEvent(1);
        EventAnalyticsManager::SendContinueEvent();
        ProgressionAnalyticsManager::SendBootEvent();
        ProgressionAnalyticsManager::SendClearStageEvent(1);
        ProgressionAnalyticsManager::SetDimension("early");
    });
    EXPECT_TRUE(RowsAfter(0).empty());

    // Nothing was queued for later either.
    InitializeBoth();
    EXPECT_EQ(Describe(RowsAfter(0)),
              std::vector<std::string>{"event-analytics | event | app_open |  |  | "});
}

TEST_F(LocalAnalyticsTest, CustomDimensionIsRecordedOnceInitialised)
{
    InitializeBoth();
    const std::int64_t before = LastId();
    // The same call is dropped before initialisation in the test above. Now it writes one row of
    // the kind "dimension", with the text in the value column and no parameter name.
    ProgressionAnalyticsManager::SetDimension("tutorial");
    EXPECT_EQ(Describe(RowsAfter(before)),
              std::vector<std::string>{"progression-analytics | dimension | custom01 |  | tutorial | "});
}

// Runs the wrapper against the scripted SDK without a database. The SDK exists before Initialize
// is called, so a test can first set its status and the flags that make it throw.
class EventAnalyticsInitTest : public ::testing::Test
{
protected:
    void SetUp() override { EventAnalyticsManager::Use(sdk); }
    void TearDown() override
    {
        // The check must have ended before the manager loses its SDK. Tests that have already
        // joined are fine, since Join does nothing when the thread is no longer joinable.
        sdk->Join();
        EventAnalyticsManager::Use(nullptr);
    }
    std::shared_ptr<FakeEventSdk> sdk = std::make_shared<FakeEventSdk>();
};

TEST_F(EventAnalyticsInitTest, TheCheckCompletesOnAnotherThreadAndTheBootEventFollows)
{
    std::atomic<bool> ready{false};
    // The callback sends an event itself, which works only if the manager already counts as
    // initialised when it calls back.
    EventAnalyticsManager::Initialize(
        [&ready]
        {
            EventAnalyticsManager::SendBootEvent();
            ready = true;
        });
    // After the join this thread may read CheckThread, a plain field that the check thread wrote.
    sdk->Join();
    EXPECT_TRUE(ready);
    EXPECT_NE(sdk->CheckThread, std::this_thread::get_id());
    EXPECT_TRUE(EventAnalyticsManager::IsInitialized());
    // The app-open event comes first, so it was logged before the callback ran. It has no
    // parameter, hence the bare name, while the boot event shows name, parameter and value.
    EXPECT_EQ(sdk->Logged(), (std::vector<std::string>{"app_open", "Boot/Boot/Boot"}));
}

// In debug mode the wrapper's lines land in the game's debug log; those
// written on the check thread wait for the main thread's pump, in order.
TEST_F(EventAnalyticsInitTest, LinesOfTheCheckThreadReachTheDebugLogOnTheMainThread)
{
    auto config = std::make_shared<QN::BasicConfig>();
    config->SetIsDebugMode(true);
    QN::BasicConfig::SetInstance(config);
    // Resets the shared config when the test leaves by any path, including the early return of a
    // failed ASSERT. Otherwise debug mode would stay on for later tests.
    struct DebugModeOff
    {
        ~DebugModeOff() { QN::BasicConfig::SetInstance(nullptr); }
    } debugModeOff;
    Services::PumpLog(); // lines earlier tests left queued
    // Cleared after the pump, so that the old lines the pump has just delivered are removed too.
    QN::QNDebug::BasicLogObject().Clear();
    EventAnalyticsManager::Initialize([] { EventAnalyticsManager::SendBootEvent(); });
    sdk->Join();
    // The check has finished and its lines exist, but they came from another thread, so they stay
    // queued until this thread pumps.
    EXPECT_TRUE(QN::QNDebug::BasicLogObject().Logs().empty());
    Services::PumpLog();
    // The initialisation line leads because the boot event is sent from the callback. That send
    // adds two lines, one before it and one after it, and the app-open event adds none.
    const std::deque<std::string> expected{"FakeEvents initialized",
                                           "\u25cfFakeEvents\u3000Boot\u9001\u4fe1\u524d",
                                           "\u25cfFakeEvents\u3000Boot\u9001\u4fe1\u5f8c"};
    EXPECT_EQ(QN::QNDebug::BasicLogObject().Logs(), expected);

    // A failed check is an error entry.
    QN::QNDebug::BasicLogObject().Clear();
    // A second SDK gives the manager a fresh check after the first one succeeded. TearDown joins
    // the fixture's SDK and not this one, so it is joined here before the pump.
    auto failing = std::make_shared<FakeEventSdk>();
    failing->Status = DependencyStatus::UnavailableMissing;
    EventAnalyticsManager::Use(failing);
    EventAnalyticsManager::Initialize();
    failing->Join();
    Services::PumpLog();
    ASSERT_EQ(QN::QNDebug::BasicLogObject().Logs().size(), 1u);
    // Compares the start of the entry alone, so the text after it may change without breaking the
    // test.
    EXPECT_TRUE(QN::QNDebug::BasicLogObject().Logs().front().starts_with(
        "<color=red>FakeEvents initialization failed"));
}

TEST_F(EventAnalyticsInitTest, AFailedCheckLeavesTheServiceOffForTheRun)
{
    ErrorLines errors;
    sdk->Status = DependencyStatus::UnavailableUpdateRequired;
    bool initialized = false;
    // A counter instead of a flag, so that a failure reported twice would be noticed.
    std::atomic<int> failed{0};
    EventAnalyticsManager::Initialize([&initialized] { initialized = true; }, [&failed] { ++failed; });
    sdk->Join();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(initialized);
    EXPECT_FALSE(EventAnalyticsManager::IsInitialized());
    // These sends must neither reach the SDK nor write further errors: the single line expected
    // below is the one from the failed check.
    EventAnalyticsManager::SendBootEvent();
    EventAnalyticsManager::SendClearStageEvent(4);
    EventAnalyticsManager::SendResetEvent();
    EXPECT_TRUE(sdk->Logged().empty());
    ASSERT_EQ(errors.Lines().size(), 1u);
    EXPECT_NE(errors.Lines()[0].find("FakeEvents initialization failed"), std::string::npos);
}

TEST_F(EventAnalyticsInitTest, AFailingAppOpenEventIsLoggedAndInitialisationGoesOn)
{
    ErrorLines errors;
    // Affects the overload of LogEvent without a parameter, which the app-open event uses. Events
    // that carry a parameter would still go through.
    sdk->ThrowOnAppOpen = true;
    std::atomic<bool> ready{false};
    EventAnalyticsManager::Initialize([&ready] { ready = true; });
    sdk->Join();
    EXPECT_TRUE(ready);
    EXPECT_TRUE(EventAnalyticsManager::IsInitialized());
    // Two lines for one failure: the wrapper's own message first, then the text of the exception.
    EXPECT_EQ(errors.Lines(), (std::vector<std::string>{"FakeEvents: logging the app-open event failed",
                                                        "app-open rejected"}));
}

TEST_F(EventAnalyticsInitTest, ASendThatThrowsIsLoggedAndSwallowed)
{
    // Initialisation completes before the flag is set, so the errors below come from the sends
    // alone and no other thread reads the flag while it changes.
    EventAnalyticsManager::Initialize();
    sdk->Join();
    ErrorLines errors;
    sdk->ThrowOnEvents = true;
    EXPECT_NO_THROW(EventAnalyticsManager::SendClearStageEvent(2));
    EXPECT_NO_THROW(EventAnalyticsManager::SendBootEvent());
    // Each failed send adds one line with the exception's text, so the second send was still
    // attempted after the first had failed.
    EXPECT_EQ(errors.Lines(), (std::vector<std::string>{"event rejected", "event rejected"}));
}

// Holds the check's continuation until the test runs it.
class HeldCheckSdk : public FakeEventSdk
{
public:
    std::function<void(DependencyStatus)> Continuation;
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override
    {
        // Stores the callback and starts no thread, so the check stays open until the test calls
        // Continuation with a status of its choice. Status of the base class plays no part here.
        Continuation = std::move(continuation);
    }
};

TEST(EventAnalyticsReplaceTest, ACheckOfAReplacedSdkIsIgnored)
{
    auto held = std::make_shared<HeldCheckSdk>();
    EventAnalyticsManager::Use(held);
    bool initialized = false;
    EventAnalyticsManager::Initialize([&initialized] { initialized = true; });
    // Replaces the SDK while its check is still open. The local pointer keeps the old one alive,
    // so its continuation can still be called.
    EventAnalyticsManager::Use(std::make_shared<FakeEventSdk>());
    // Reports Available, the status that would normally complete the initialisation, and does so
    // from another thread as a real check would. The join makes the plain bool readable
    // afterwards.
    std::thread late([&] { held->Continuation(DependencyStatus::Available); });
    late.join();
    // The late result must have no effect at all: no callback, no initialised state for the new
    // SDK and no app-open event on the old one.
    EXPECT_FALSE(initialized);
    EXPECT_FALSE(EventAnalyticsManager::IsInitialized());
    EXPECT_TRUE(held->Logged().empty());
    EventAnalyticsManager::Use(nullptr);
}

// Dropping the SDK while its check may still run waits for the check: no
// thread of it outlives the SDK (the check thread holds the store too).
TEST(LocalEventAnalyticsTest, AnSdkDroppedDuringItsCheckWaitsForIt)
{
    TempFolder folder;
    auto store = std::make_shared<AnalyticsEventStore>(folder.Path() / "last.sqlite");
    // The manager gets the sole reference to the SDK, so Use(nullptr) below destroys it at once,
    // perhaps in the middle of its check.
    EventAnalyticsManager::Use(std::make_shared<Services::LocalEventAnalyticsSdk>(store));
    EventAnalyticsManager::Initialize();
    EventAnalyticsManager::Use(nullptr);
    // Checked straight after the release, without any waiting in the test. A count of 1 means that
    // neither the SDK nor its check thread still holds the store.
    EXPECT_EQ(store.use_count(), 1);
    EXPECT_FALSE(EventAnalyticsManager::IsInitialized());
    store->Close();
}

} // namespace
} // namespace Quorl
