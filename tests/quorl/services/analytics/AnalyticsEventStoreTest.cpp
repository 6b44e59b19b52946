// The local analytics store: everything appended is written by a normal
// close, from any thread; an unusable database is logged once and drops.
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/SqliteDatabase.h"
#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "quorl/services/analytics/EventAnalyticsManager.h"
#include "quorl/services/analytics/LocalEventAnalyticsSdk.h"
#include "tests/quorl/services/analytics/AnalyticsTestSupport.h"

namespace Quorl::Services
{
namespace
{

using Testing::ErrorLines;
using Testing::TempFolder;

// Builds an event with the Kind fixed to "event". Time keeps the default of AnalyticsEvent, so a
// test that depends on a row's age has to set it afterwards, as the retention test does.
AnalyticsEvent Event(std::string service, std::string name, std::string value = {})
{
    AnalyticsEvent event;
    event.Service = std::move(service);
    event.Kind = "event";
    event.Name = std::move(name);
    event.Value = std::move(value);
    return event;
}

TEST(AnalyticsEventStoreTest, TenThousandEventsFromTwoThreadsAreAllWrittenByClose)
{
    TempFolder folder;
    // The test does not create "nested", so the store has to make the missing folder before it can
    // open its file.
    const auto file = folder.Path() / "nested" / AnalyticsEventStore::FileName;
    {
        AnalyticsEventStore store(file);
        std::thread other(
            [&store]
            {
                for (int i = 0; i < 5000; ++i)
                    store.Append(Event("worker", "w", std::to_string(i)));
            });
        for (int i = 0; i < 5000; ++i)
            store.Append(Event("main", "m", std::to_string(i)));
        // The worker holds a reference to the store, so it must finish before the scope ends.
        // Destroying a std::thread that is still joinable would also terminate the program.
        other.join();
        // Destruction is the normal exit: it writes the rest.
    }
    const auto rows = AnalyticsEventStore::Query(file);
    ASSERT_EQ(rows.size(), 10000u);
    // Each thread's events keep their order.
    int nextMain = 0;
    int nextWorker = 0;
    for (const auto& row : rows)
    {
        // Picks the counter of the thread that wrote the row, so the two threads may interleave
        // freely. Main 0, worker 0, main 1 passes, while main 1 ahead of main 0 fails because "1"
        // is compared with "0".
        int& next = row.Service == "main" ? nextMain : nextWorker;
        EXPECT_EQ(row.Value, std::to_string(next));
        ++next;
    }
    EXPECT_EQ(nextMain, 5000);
    EXPECT_EQ(nextWorker, 5000);
}

TEST(AnalyticsEventStoreTest, FlushMakesEarlierEventsReadableWhileTheStoreRuns)
{
    TempFolder folder;
    AnalyticsEventStore store(folder.Path() / "a.sqlite");
    store.Append(Event("s", "first"));
    // Query reads the database file rather than the store's memory, so the event has to be written
    // out before the row can be counted.
    store.Flush();
    EXPECT_EQ(AnalyticsEventStore::Query(store.File()).size(), 1u);
    EXPECT_EQ(store.WrittenCount(), 1u);
    store.Close();
    // An append to a closed store does not throw. It raises DroppedCount, and the file keeps its
    // single row.
    store.Append(Event("s", "after close"));
    EXPECT_EQ(store.DroppedCount(), 1u);
    EXPECT_EQ(AnalyticsEventStore::Query(store.File()).size(), 1u);
}

TEST(AnalyticsEventStoreTest, QueryFilters)
{
    TempFolder folder;
    AnalyticsEventStore store(folder.Path() / "q.sqlite");
    store.Append(Event("event-analytics", "StageScene", "1"));
    store.Append(Event("event-analytics", "ResultScene", "2"));
    store.Append(Event("progression-analytics", "StageScene:ClearStage_01"));
    store.Append(Event("social-platform", "activate_app"));
    // Closing writes all four rows before the first query. File() is still used afterwards, since
    // Query needs just the path and not an open store.
    store.Close();

    struct Case
    {
        const char* what;
        EventQuery query;
        std::vector<std::string> names;
    };
    // Expected names are in append order unless NewestFirst is set. With Limit 2 and NewestFirst
    // the limit applies from the end, which gives the fourth row and then the third. Filters
    // combine, so the last case must satisfy both Service and Since.
    const Case cases[] = {
        {"all", {}, {"StageScene", "ResultScene", "StageScene:ClearStage_01", "activate_app"}},
        {"service", {.Service = "event-analytics"}, {"StageScene", "ResultScene"}},
        {"name contains", {.NameContains = "Stage"}, {"StageScene", "StageScene:ClearStage_01"}},
        {"quote in a filter is plain text", {.NameContains = "'; DROP TABLE events; --"}, {}},
        {"newest first, limited",
         {.Limit = 2, .NewestFirst = true},
         {"activate_app", "StageScene:ClearStage_01"}},
        {"until the beginning of time", {.Until = "1970"}, {}},
        {"since the beginning of time", {.Service = "social-platform", .Since = "1970"}, {"activate_app"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        for (const auto& row : AnalyticsEventStore::Query(store.File(), c.query))
            names.push_back(row.Name);
        // Comparing whole vectors checks the order and the number of rows as well as the names.
        EXPECT_EQ(names, c.names) << c.what;
    }
    // Runs after the case whose filter holds SQL text. Four rows still there means that the text
    // was not executed as a statement.
    EXPECT_EQ(AnalyticsEventStore::Query(store.File()).size(), 4u);
}

// Counting by name in the database gives what counting the rows of the same
// query gives, in byte order (upper case before lower, shorter first), and
// a limited query counts only the rows the limit keeps.
TEST(AnalyticsEventStoreTest, CountByNameAgreesWithCountingTheRows)
{
    TempFolder folder;
    AnalyticsEventStore store(folder.Path() / "c.sqlite");
    // Repeats are kept apart so that counting has to group them. For this service the result is B
    // 1, Z 1, a 3, ab 1, b 2, in byte order.
    for (const char* name : {"b", "B", "a", "ab", "a", "b", "Z", "a"})
        store.Append(Event("event-analytics", name));
    store.Append(Event("progression-analytics", "a"));
    // Differs from "event-analytics" by one capital letter, so it must form a group of its own,
    // and it sorts first because 'E' comes before 'e' in byte order.
    store.Append(Event("Event-analytics", "a"));
    store.Close();
    // Limit 4 keeps the oldest rows b, B, a, ab, so each name counts once although b occurs twice
    // in the table. Limit 3 with NewestFirst keeps three rows named "a" from three different
    // services, which must stay three groups of one.
    for (const EventQuery& query :
         {EventQuery{}, EventQuery{.Service = "event-analytics"}, EventQuery{.NameContains = "a"},
          EventQuery{.Limit = 4}, EventQuery{.Limit = 3, .NewestFirst = true}, EventQuery{.Limit = 0}})
    {
        // The map sorts by service, then kind, then name, and std::string compares by byte.
        // Walking it therefore yields the order that CountByName has to return, with no separate
        // sort.
        std::map<std::tuple<std::string, std::string, std::string>, std::int64_t> expected;
        for (const auto& row : AnalyticsEventStore::Query(store.File(), query))
            ++expected[{row.Service, row.Kind, row.Name}];
        std::vector<EventCount> want;
        for (const auto& [key, count] : expected)
            want.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), count});
        EXPECT_EQ(AnalyticsEventStore::CountByName(store.File(), query), want)
            << "limit " << query.Limit.value_or(-1) << " service " << query.Service.value_or("");
    }
}

TEST(AnalyticsEventStoreTest, ForEachHandsOverTheRowsOfQueryInItsOrder)
{
    TempFolder folder;
    AnalyticsEventStore store(folder.Path() / "f.sqlite");
    // Service, name and value all differ within a row, so swapped columns would show: i = 3 gives
    // "odd", "n3" and "21".
    for (int i = 0; i < 300; ++i)
        store.Append(Event(i % 2 ? "odd" : "even", "n" + std::to_string(i), std::to_string(i * 7)));
    store.Close();
    // The second query joins a filter, a limit and reversed order. It should yield n299, n297 and
    // so on down to n261.
    for (const EventQuery& query :
         {EventQuery{}, EventQuery{.Service = "odd", .Limit = 20, .NewestFirst = true}})
    {
        std::vector<StoredEvent> seen;
        AnalyticsEventStore::ForEach(
            store.File(), query,
            [&](const StoredEventView& row)
            {
                // Copies each text field into a string of its own during the callback, so nothing
                // in seen depends on the view after the callback returns.
                seen.push_back({row.Id, std::string(row.Time), std::string(row.Service),
                                std::string(row.Kind), std::string(row.Name), std::string(row.ParameterName),
                                std::string(row.Value), std::string(row.ProgressionStatus)});
            });
        const auto rows = AnalyticsEventStore::Query(store.File(), query);
        // Stops the test on a size mismatch, because the loop below indexes seen with the size of
        // rows.
        ASSERT_EQ(seen.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ(seen[i].Id, rows[i].Id);
            EXPECT_EQ(seen[i].Name, rows[i].Name);
            EXPECT_EQ(seen[i].Value, rows[i].Value);
            EXPECT_EQ(seen[i].Time, rows[i].Time);
        }
    }
    // The folder exists but the file does not. A missing database must be reported as an error and
    // not pass for an empty result.
    EXPECT_THROW(
        AnalyticsEventStore::ForEach(folder.Path() / "absent.sqlite", {}, [](const StoredEventView&) {}),
        Engine::Storage::SqliteError);
}

// The store stays bounded: rows past the age limit and the oldest rows past
// the row limit go when it opens and while it writes; the newest are kept.
TEST(AnalyticsEventStoreTest, RetentionKeepsTheNewestRowsWithinAgeAndCount)
{
    TempFolder folder;
    const auto file = folder.Path() / "r.sqlite";
    const auto now = std::chrono::system_clock::now();
    {
        // Zero switches a limit off here: the five backdated rows all survive, even the one that
        // is 400 days old.
        AnalyticsEventStore store(file, {.MaxAge = std::chrono::hours(0), .MaxRows = 0, .TrimEvery = 0});
        for (int day : {400, 200, 100, 3, 1})
        {
            AnalyticsEvent old = Event("event-analytics", "day-" + std::to_string(day));
            old.Time = now - std::chrono::hours(24 * day);
            store.Append(old);
        }
        store.Close();
    }
    ASSERT_EQ(AnalyticsEventStore::Query(file).size(), 5u);

    // Reads the file anew on each call, so every use shows what the store closed just before has
    // left behind.
    auto names = [&]
    {
        std::vector<std::string> out;
        for (const auto& row : AnalyticsEventStore::Query(file))
            out.push_back(row.Name);
        return out;
    };
    {
        // Opening with a 90-day limit drops the three old rows.
        AnalyticsEventStore store(file, {.MaxAge = std::chrono::hours(24 * 90), .MaxRows = 0});
        // Nothing is appended in this scope, so any row that disappears was removed by the opening
        // itself.
        ASSERT_TRUE(store.WaitUntilOpen());
        store.Close();
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"day-3", "day-1"}));
    {
        // While writing, every third row trims to the newest four.
        AnalyticsEventStore store(file, {.MaxAge = std::chrono::hours(0), .MaxRows = 4, .TrimEvery = 3});
        // The file starts with day-3 and day-1. The trim after new-2 leaves day-1 and new-0 to
        // new-2, the one after new-5 leaves new-2 to new-5, and the one after new-8 leaves new-5
        // to new-8. Nine is a multiple of three, so the run ends right on a trim. Flushing each
        // time writes the rows one by one instead of in a batch.
        for (int i = 0; i < 9; ++i)
        {
            store.Append(Event("event-analytics", "new-" + std::to_string(i)));
            store.Flush();
        }
        store.Close();
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"new-5", "new-6", "new-7", "new-8"}));
    {
        AnalyticsEventStore reopened(file, {.MaxAge = std::chrono::hours(0), .MaxRows = 2});
        ASSERT_TRUE(reopened.WaitUntilOpen());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"new-7", "new-8"}));
}

TEST(AnalyticsEventStoreTest, ADamagedDatabaseIsLoggedOnceAndEventsAreDropped)
{
    TempFolder folder;
    const auto file = folder.Path() / "damaged.sqlite";
    {
        // The bytes lack the SQLite file header, so the file cannot be read as a database. The
        // inner scope closes the stream before the store opens the path.
        std::ofstream out(file, std::ios::binary);
        out << std::string(4096, 'x');
    }
    // Must exist before the store does, or the error from opening the file could be written before
    // anyone listens.
    ErrorLines errors;
    auto store = std::make_shared<AnalyticsEventStore>(file);
    EXPECT_FALSE(store->WaitUntilOpen());
    for (int i = 0; i < 50; ++i)
        store->Append(Event("s", "lost"));
    store->Close();
    EXPECT_EQ(store->DroppedCount(), 50u);
    EXPECT_EQ(store->WrittenCount(), 0u);
    // Fifty lost events still give a single line, the one for the failed opening, and it names the
    // file.
    ASSERT_EQ(errors.Lines().size(), 1u);
    EXPECT_NE(errors.Lines()[0].find(file.string()), std::string::npos);
    EXPECT_THROW(AnalyticsEventStore::Query(file), Engine::Storage::SqliteError);
}

TEST(AnalyticsEventStoreTest, AnUnusableStoreFailsTheEventServiceCheck)
{
    TempFolder folder;
    // A file where the database folder should be.
    const auto blocker = folder.Path() / "not-a-folder";
    std::ofstream(blocker) << "x";
    ErrorLines errors;
    auto store = std::make_shared<AnalyticsEventStore>(blocker / AnalyticsEventStore::FileName);
    auto sdk = std::make_shared<LocalEventAnalyticsSdk>(store);
    EventAnalyticsManager::Use(sdk);
    // Atomic because the callback sets it from the check's thread while this thread polls it. The
    // loop has no timeout, so a callback that did not come would hang the test.
    std::atomic<bool> failed{false};
    EventAnalyticsManager::Initialize({}, [&failed] { failed = true; });
    while (!failed)
        std::this_thread::yield();
    EXPECT_FALSE(EventAnalyticsManager::IsInitialized());
    EventAnalyticsManager::SendClearStageEvent(1); // dropped, no throw
    // Takes away the manager's reference, so that the reset below releases the last one and runs
    // the SDK's destructor here.
    EventAnalyticsManager::Use(nullptr);
    sdk.reset(); // waits for the check thread
    EXPECT_EQ(store.use_count(), 1);
    store->Close();
    // One line from the store, one from the wrapper.
    EXPECT_EQ(errors.Lines().size(), 2u);
}

TEST(AnalyticsEventStoreTest, TimesAreUtcWithMilliseconds)
{
    using namespace std::chrono;
    // 1714567890 whole seconds fall on 1 May 2024 at 12:51:30 UTC, and the remaining 123
    // milliseconds become the fraction.
    const auto time = system_clock::time_point(milliseconds(1714567890123));
    EXPECT_EQ(AnalyticsEventStore::FormatTime(time), "2024-05-01T12:51:30.123Z");
}

} // namespace
} // namespace Quorl::Services
