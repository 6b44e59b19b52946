/*
 * Stores analytics events in a SQLite table without making callers wait for the disk, and reads
 * them back. Append puts an event in a queue; the writer thread takes the whole queue at once and
 * writes it as one transaction. Where no thread can start, the same Write runs inside Append on
 * the connection in `here`. One mutex guards the queue, the open state, the stop flags and the
 * counters, and `progress` wakes those waiting on them. A failed open or write makes the state
 * Broken for good, and events are then only counted as dropped. The reading functions open a
 * read-only connection of their own.
 */
#include "quorl/services/analytics/AnalyticsEventStore.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "engine/app/Application.h"
#include "engine/storage/SqliteDatabase.h"
#include "quorl/services/ServiceLog.h"

namespace Quorl::Services
{

using Engine::Storage::SqliteDatabase;
using Engine::Storage::SqliteError;
using Engine::Storage::SqliteStatement;

namespace
{

// AUTOINCREMENT never gives a deleted row's id out again, so id order remains insertion order;
// Trim and the queries' ORDER BY id rely on that. Times are text, compared as strings.
constexpr const char* Schema = "CREATE TABLE IF NOT EXISTS events ("
                               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " time TEXT NOT NULL,"
                               " service TEXT NOT NULL,"
                               " kind TEXT NOT NULL,"
                               " name TEXT NOT NULL,"
                               " parameter_name TEXT NOT NULL,"
                               " value TEXT NOT NULL,"
                               " progression_status TEXT NOT NULL)";

// The placeholders are numbered from 1 in this column order; the Bind calls in Write must follow
// it.
constexpr const char* InsertSql = "INSERT INTO events (time, service, kind, name, parameter_name, value,"
                                  " progression_status) VALUES (?, ?, ?, ?, ?, ?, ?)";

// Trimming is housekeeping: when it fails the events are still written.
void TrimLogged(SqliteDatabase& db, const EventRetention& retention, const std::filesystem::path& file)
{
    // Errors are stopped here because the callers' own handlers would mark the whole store Broken.
    // The VACUUM threshold is never below 10000 deleted rows: with MaxRows at 500 it is 10000,
    // with 50000 it is 50000. VACUUM cannot run inside a transaction, so this must be called
    // outside one.
    try
    {
        // A large backlog dropped at once (a store from before the limits)
        // gives its space back to the disk, not only to later rows.
        if (AnalyticsEventStore::Trim(db, retention) > std::max<std::int64_t>(retention.MaxRows, 10000))
            db.Execute("VACUUM");
    }
    catch (const std::exception& e)
    {
        LogError("analytics event store " + file.string() + " could not drop its old rows: " + e.what());
    }
}

} // namespace

std::filesystem::path AnalyticsEventStore::DefaultFile()
{
    return std::filesystem::path(Engine::Application::PersistentDataPath()) / FileName;
}

// UTC in fixed-width fields from the largest unit to the smallest, so that comparing two strings
// compares their times; Trim and the Since and Until filters depend on it. 1500 ms after the epoch
// gives 1970-01-01T00:00:01.500Z.
std::string AnalyticsEventStore::FormatTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    // The reentrant form, as the writer thread and other threads may format times at once.
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis % 1000));
}

AnalyticsEventStore::AnalyticsEventStore(std::filesystem::path file, EventRetention retention)
    : file(std::move(file))
    , retention(retention)
{
    try
    {
        // Started in the body, once every member is initialised, since WriterLoop uses them
        // straight away. The constructor does not wait for the database; a failure to open shows
        // in WaitUntilOpen and in the log.
        writer = std::thread([this] { WriterLoop(); });
    }
    catch (const std::system_error&)
    {
        // No thread can start here (the browser build): events are written
        // as they are appended, on the caller's thread.
        here = std::make_unique<Connection>();
        Open(*here);
    }
}

AnalyticsEventStore::~AnalyticsEventStore()
{
    Close();
}

// Events are accepted while the database is still opening. They wait in the queue and are either
// written or, if opening fails, counted as dropped by Write.
void AnalyticsEventStore::Append(AnalyticsEvent event)
{
    {
        std::lock_guard lock(mutex);
        if (stopping || openState == OpenState::Broken)
        {
            // A refused event still counts as processed. Otherwise `processed` could never catch
            // up with `appended`, and a later Flush would wait until the store is closed.
            ++appended;
            ++processed;
            ++dropped;
            return;
        }
        queue.push_back(std::move(event));
        ++appended;
    }
    // Outside the lock's scope, because WriteQueuedHere takes the mutex itself.
    if (here)
        WriteQueuedHere();
    else
        wake.notify_one();
}

// Returning means the events were dealt with, not that they were stored: dropped ones count as
// processed too. DroppedCount tells the difference.
void AnalyticsEventStore::Flush()
{
    std::unique_lock lock(mutex);
    // The target is fixed on entry, so events appended during the wait do not prolong it. With 12
    // appended and 9 processed it waits for 12, even if `appended` reaches 20 meanwhile.
    const std::uint64_t target = appended;
    progress.wait(lock, [&] { return (openState != OpenState::Opening && processed >= target) || closed; });
}

// Stops taking events, lets the queue drain, then marks the store closed. A call after that
// returns at once, so the destructor may follow an explicit Close.
void AnalyticsEventStore::Close()
{
    {
        std::lock_guard lock(mutex);
        if (closed)
            return;
        // Set before the writer is woken: from here Append refuses events, so the queue can only
        // shrink and the join below comes to an end.
        stopping = true;
    }
    wake.notify_one();
    if (writer.joinable())
        writer.join();
    if (here)
    {
        WriteQueuedHere();
        here.reset();
    }
    {
        std::lock_guard lock(mutex);
        // Set last, after the final batch has been counted, so a Flush released by it sees the
        // final counters.
        closed = true;
    }
    progress.notify_all();
}

// Cannot wait forever when the store is closed early, since the writer finishes Open before it
// looks at `stopping`. The result is the state at this moment; a failed write can still break the
// store later.
bool AnalyticsEventStore::WaitUntilOpen()
{
    std::unique_lock lock(mutex);
    progress.wait(lock, [&] { return openState != OpenState::Opening; });
    return openState == OpenState::Open;
}

std::uint64_t AnalyticsEventStore::WrittenCount() const
{
    std::lock_guard lock(mutex);
    return written;
}

std::uint64_t AnalyticsEventStore::DroppedCount() const
{
    std::lock_guard lock(mutex);
    return dropped;
}

// The writer's open database, its prepared insert and the events since the last trim.
struct AnalyticsEventStore::Connection
{
    // Null until Open creates it. After a failed open it may be null or lack its prepared insert,
    // so Write touches the connection only when told it is usable.
    std::unique_ptr<SqliteDatabase> Db;
    SqliteStatement Insert; // declared after Db: finalised before the connection closes
    // Counts stored rows, not time. The trim made on opening does not depend on it.
    std::int64_t SinceTrim = 0;
};

void AnalyticsEventStore::Open(Connection& connection)
{
    std::string failure;
    try
    {
        if (file.has_parent_path())
        {
            std::error_code ec;
            // The error code is not examined: a folder that could not be made shows up as a
            // failure to open the database file just below.
            std::filesystem::create_directories(file.parent_path(), ec);
        }
        connection.Db = std::make_unique<SqliteDatabase>(file);
        // Set first, so that the statements after it wait up to 2 seconds for another connection's
        // lock instead of failing at once and breaking the store. WAL then lets other connections
        // read while this one writes.
        connection.Db->Execute("PRAGMA busy_timeout = 2000");
        connection.Db->Execute("PRAGMA journal_mode = WAL");
        connection.Db->Execute(Schema);
        connection.Insert = connection.Db->Prepare(InsertSql);
        TrimLogged(*connection.Db, retention, file);
    }
    catch (const std::exception& e)
    {
        failure = e.what();
    }
    {
        // Publishes the outcome under the mutex before waking Flush and WaitUntilOpen, which both
        // wait for the state to leave Opening.
        std::lock_guard lock(mutex);
        openState = failure.empty() ? OpenState::Open : OpenState::Broken;
    }
    progress.notify_all();
    if (!failure.empty())
        LogError("analytics event store " + file.string() +
                 " cannot be opened; analytics events of this run are dropped: " + failure);
}

// The batch is stored entirely or not at all, so `stored` ends as 0 or the batch size. If the
// third of 5 events fails, all 5 are rolled back and counted as dropped. An unusable connection
// skips the writing and goes straight to the counting.
void AnalyticsEventStore::Write(Connection& connection, const std::deque<AnalyticsEvent>& batch, bool usable)
{
    std::size_t stored = 0;
    if (usable)
    {
        SqliteDatabase& db = *connection.Db;
        SqliteStatement& insert = connection.Insert;
        try
        {
            db.Execute("BEGIN");
            for (const auto& event : batch)
            {
                insert.Bind(1, FormatTime(event.Time));
                insert.Bind(2, event.Service);
                insert.Bind(3, event.Kind);
                insert.Bind(4, event.Name);
                insert.Bind(5, event.ParameterName);
                insert.Bind(6, event.Value);
                insert.Bind(7, event.ProgressionStatus);
                insert.Run();
            }
            db.Execute("COMMIT");
            // Only after COMMIT has succeeded; an exception before this point leaves it 0.
            stored = batch.size();
            connection.SinceTrim += static_cast<std::int64_t>(stored);
            // A TrimEvery of 0 or less turns trimming off during the run, but not the trim on
            // opening. It comes after COMMIT because TrimLogged may run VACUUM.
            if (retention.TrimEvery > 0 && connection.SinceTrim >= retention.TrimEvery)
            {
                connection.SinceTrim = 0;
                TrimLogged(db, retention, file);
            }
        }
        catch (const std::exception& e)
        {
            try
            {
                // The insert may have stopped halfway; it is reset first so that it does not stand
                // in the way of the rollback.
                insert.Reset();
                db.Execute("ROLLBACK");
            }
            catch (const std::exception&)
            {
                // The connection is unusable either way.
            }
            {
                std::lock_guard lock(mutex);
                // From here Append refuses new events, and batches already queued arrive with
                // `usable` false.
                openState = OpenState::Broken;
            }
            LogError("analytics event store " + file.string() +
                     " cannot be written; analytics events of this run are dropped: " + e.what());
        }
    }
    {
        // The three change under one lock, which keeps processed equal to written plus dropped for
        // anyone reading them.
        std::lock_guard lock(mutex);
        processed += batch.size();
        written += stored;
        dropped += batch.size() - stored;
    }
    progress.notify_all();
}

void AnalyticsEventStore::WriterLoop()
{
    // Local to the thread, so nothing else touches this connection, and it is closed by the time
    // the join in Close returns.
    Connection connection;
    Open(connection);
    for (;;)
    {
        std::deque<AnalyticsEvent> batch;
        bool usable = false;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            // The wait ends with an empty queue only when stopping. Events still queued at that
            // point are written first, and the next round leaves the loop.
            if (queue.empty())
                break;
            // Swapping takes the whole queue in constant time, so Append is never held up by the
            // disk work, which runs after the lock is released.
            batch.swap(queue);
            usable = openState == OpenState::Open;
        }
        Write(connection, batch, usable);
    }
}

// One round of the writer loop without the wait, for the store that has no thread.
void AnalyticsEventStore::WriteQueuedHere()
{
    std::deque<AnalyticsEvent> batch;
    bool usable = false;
    {
        std::lock_guard lock(mutex);
        batch.swap(queue);
        usable = openState == OpenState::Open;
    }
    // Close calls this even with nothing queued; an empty batch would only cost an empty
    // transaction.
    if (!batch.empty())
        Write(*here, batch, usable);
}

// Applies the age limit, then the row limit, and returns the rows deleted by both. If ids 1 to 10
// exist and 7 is the first young enough, 1 to 6 go. If none is young enough, the bound becomes 11
// and all go. In an empty table the bound is NULL and nothing matches.
std::int64_t AnalyticsEventStore::Trim(SqliteDatabase& db, const EventRetention& retention,
                                       std::chrono::system_clock::time_point now)
{
    std::int64_t deleted = 0;
    auto run = [&](const char* sql, auto bind)
    {
        SqliteStatement statement = db.Prepare(sql);
        bind(statement);
        statement.Run();
        // changes() reports the connection's latest completed INSERT, UPDATE or DELETE, so it has
        // to be read before another one runs.
        SqliteStatement changes = db.Prepare("SELECT changes()");
        if (changes.Step())
            deleted += changes.ColumnInt(0);
    };
    // Rows are appended in time order, so the ids below the first row young
    // enough to keep are the old ones.
    if (retention.MaxAge.count() > 0)
        run("DELETE FROM events WHERE id < coalesce((SELECT min(id) FROM events WHERE time >= ?1),"
            " (SELECT max(id) + 1 FROM events))",
            [&](SqliteStatement& s) { s.Bind(1, FormatTime(now - retention.MaxAge)); });
    // The subquery finds the newest row that is one too many. With ids 1 to 10 and MaxRows 3,
    // skipping three from the top gives 7, so 8, 9 and 10 stay. With no more rows than the limit
    // it gives NULL and nothing is deleted. A limit of 0 or less is no limit.
    if (retention.MaxRows > 0)
        run("DELETE FROM events WHERE id <= (SELECT id FROM events ORDER BY id DESC LIMIT 1 OFFSET ?1)",
            [&](SqliteStatement& s) { s.Bind(1, retention.MaxRows); });
    return deleted;
}

namespace
{

// A query's rows, or their counts by service, kind and name, prepared with
// the query's values bound. The statement goes before its database.
struct PreparedQuery
{
    // Reading never writes, nor needs a writable folder.
    explicit PreparedQuery(const std::filesystem::path& file)
        : Db(file, SqliteDatabase::Access::ReadOnly)
    {
    }
    SqliteDatabase Db;
    SqliteStatement Select;
};

// ForEach reads these columns by position, and CountByName does the same with the ones below, so a
// change of order must be made in both places.
constexpr const char* RowColumns = "id, time, service, kind, name, parameter_name, value, progression_status";
constexpr const char* CountColumns = "service, kind, name, count(*)";
constexpr const char* CountGroups = " GROUP BY service, kind, name ORDER BY service, kind, name";

// Puts the statement together from the filters that are set. Counting with a service and a limit
// gives SELECT service, kind, name, count(*) FROM (SELECT service, kind, name FROM events WHERE 1
// = 1 AND service = ? ORDER BY id LIMIT ?), then the grouping, with the service bound at 1 and the
// limit at 2.
std::unique_ptr<PreparedQuery> Prepare(const std::filesystem::path& file, const EventQuery& query,
                                       bool counted)
{
    if (!std::filesystem::exists(file))
        throw SqliteError("analytics database " + file.string() + " does not exist");
    auto prepared = std::make_unique<PreparedQuery>(file);
    prepared->Db.Execute("PRAGMA busy_timeout = 2000");
    // A count over a limited query counts the rows the limit keeps.
    const bool countDirectly = counted && !query.Limit;
    // The condition that always holds lets every filter start with AND, whichever of them come
    // first.
    std::string sql = std::string("SELECT ") +
                      (countDirectly ? CountColumns
                       : counted     ? "service, kind, name"
                                     : RowColumns) +
                      " FROM events WHERE 1 = 1";
    std::vector<std::string> texts;
    // Adds a clause and its value together, so the placeholders and `texts` keep the same order
    // for binding. Name matching is a case-sensitive substring search without wildcards. Since is
    // inclusive and Until exclusive, so adjoining ranges share no row; both must be written as
    // FormatTime writes them.
    auto where = [&](const std::optional<std::string>& value, const char* clause)
    {
        if (!value)
            return;
        sql += clause;
        texts.push_back(*value);
    };
    where(query.Service, " AND service = ?");
    where(query.Kind, " AND kind = ?");
    where(query.NameContains, " AND instr(name, ?) > 0");
    where(query.ParameterName, " AND parameter_name = ?");
    where(query.Since, " AND time >= ?");
    where(query.Until, " AND time < ?");
    if (countDirectly)
        sql += CountGroups;
    else
    {
        // The order also decides which rows a limit keeps, so it matters even when the result is
        // only counted.
        sql += query.NewestFirst ? " ORDER BY id DESC" : " ORDER BY id";
        if (query.Limit)
            sql += " LIMIT ?";
        if (counted)
            sql = std::string("SELECT ") + CountColumns + " FROM (" + sql + ")" + CountGroups;
    }
    prepared->Select = prepared->Db.Prepare(sql);
    int index = 1;
    for (const auto& text : texts)
        prepared->Select.Bind(index++, text);
    // The limit's placeholder is the last one in the text, also when the query is wrapped for
    // counting, so it takes the index after the filters.
    if (query.Limit)
        prepared->Select.Bind(index, *query.Limit);
    return prepared;
}

} // namespace

// Rows are handed over one at a time, so a large store is not held in memory. The views in a row
// are good only during the call to `visit`, because the next Step moves the statement on.
void AnalyticsEventStore::ForEach(const std::filesystem::path& file, const EventQuery& query,
                                  const std::function<void(const StoredEventView&)>& visit)
{
    auto prepared = Prepare(file, query, false);
    SqliteStatement& select = prepared->Select;
    while (select.Step())
        visit(StoredEventView{select.ColumnInt(0), select.ColumnView(1), select.ColumnView(2),
                              select.ColumnView(3), select.ColumnView(4), select.ColumnView(5),
                              select.ColumnView(6), select.ColumnView(7)});
}

std::vector<StoredEvent> AnalyticsEventStore::Query(const std::filesystem::path& file,
                                                    const EventQuery& query)
{
    std::vector<StoredEvent> rows;
    ForEach(file, query,
            [&rows](const StoredEventView& row)
            {
                // Copied into strings because the row's views do not outlive this call.
                rows.push_back(StoredEvent{row.Id, std::string(row.Time), std::string(row.Service),
                                           std::string(row.Kind), std::string(row.Name),
                                           std::string(row.ParameterName), std::string(row.Value),
                                           std::string(row.ProgressionStatus)});
            });
    return rows;
}

std::vector<EventCount> AnalyticsEventStore::CountByName(const std::filesystem::path& file,
                                                         const EventQuery& query)
{
    // BINARY collation compares bytes, as std::string does.
    auto prepared = Prepare(file, query, true);
    SqliteStatement& select = prepared->Select;
    std::vector<EventCount> counts;
    while (select.Step())
        counts.push_back(
            {select.ColumnText(0), select.ColumnText(1), select.ColumnText(2), select.ColumnInt(3)});
    return counts;
}

} // namespace Quorl::Services
