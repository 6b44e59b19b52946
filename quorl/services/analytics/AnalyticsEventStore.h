#pragma once
// AnalyticsEventStore: the local analytics services' events in a SQLite
// database (by default analytics.sqlite in the persistent data folder).
//
// Append is a queue push, safe from any thread; a writer thread opens the
// database and writes the queued events in batches, one transaction each
// (where no thread can start, as in the browser, Append writes at once).
// Close (or destruction) writes everything still queued before returning, so
// a normal exit loses nothing. A database that cannot be opened or written
// (missing folder rights, a damaged file) is logged once; from then on
// events are dropped and the game goes on.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Engine::Storage
{
class SqliteDatabase;
}

namespace Quorl::Services
{

struct AnalyticsEvent
{
    std::chrono::system_clock::time_point Time = std::chrono::system_clock::now();
    std::string Service;
    std::string Kind;
    std::string Name;
    std::string ParameterName;
    std::string Value;
    std::string ProgressionStatus;
};

// One stored row; Time is UTC "yyyy-MM-ddTHH:mm:ss.fffZ".
struct StoredEvent
{
    std::int64_t Id = 0;
    std::string Time;
    std::string Service;
    std::string Kind;
    std::string Name;
    std::string ParameterName;
    std::string Value;
    std::string ProgressionStatus;
};

// One row as it is read: the texts are valid only during the visit.
struct StoredEventView
{
    std::int64_t Id = 0;
    std::string_view Time;
    std::string_view Service;
    std::string_view Kind;
    std::string_view Name;
    std::string_view ParameterName;
    std::string_view Value;
    std::string_view ProgressionStatus;
};

// How many rows share one service, kind and name.
struct EventCount
{
    std::string Service;
    std::string Kind;
    std::string Name;
    std::int64_t Count = 0;
    friend bool operator==(const EventCount&, const EventCount&) = default;
};

// How much the store keeps: rows older than MaxAge and the oldest rows past
// MaxRows are deleted when the store opens and then every TrimEvery written
// rows, so the file stays bounded however long the game runs. 0 turns a
// limit off.
struct EventRetention
{
    std::chrono::hours MaxAge{24 * 90};
    std::int64_t MaxRows = 200000;
    std::int64_t TrimEvery = 5000;
};

// Rows to read back; every given criterion must hold.
struct EventQuery
{
    std::optional<std::string> Service;
    std::optional<std::string> Kind;
    std::optional<std::string> NameContains;
    std::optional<std::string> ParameterName;
    std::optional<std::string> Since; // time text, inclusive (a prefix such as "2024-05-01" works)
    std::optional<std::string> Until; // time text, exclusive
    std::optional<std::int64_t> Limit;
    bool NewestFirst = false;
};

class AnalyticsEventStore
{
public:
    static constexpr const char* FileName = "analytics.sqlite";
    // <persistent data path>/analytics.sqlite
    static std::filesystem::path DefaultFile();

    explicit AnalyticsEventStore(std::filesystem::path file, EventRetention retention = {});
    ~AnalyticsEventStore();
    AnalyticsEventStore(const AnalyticsEventStore&) = delete;
    AnalyticsEventStore& operator=(const AnalyticsEventStore&) = delete;

    const std::filesystem::path& File() const { return file; }

    // Queues the event for the writer. Any thread; after Close it is dropped.
    void Append(AnalyticsEvent event);
    // Returns once the database is open (or known unusable) and everything
    // appended before the call is written or dropped.
    void Flush();
    // Writes what is queued, stops the writer and closes the database.
    void Close();

    // Waits until the writer has tried to open the database; true when it
    // takes events.
    bool WaitUntilOpen();
    std::uint64_t WrittenCount() const;
    std::uint64_t DroppedCount() const;

    // Deletes what `retention` does not keep from an open database; returns
    // the number of rows deleted. `now` dates the age limit.
    static std::int64_t Trim(Engine::Storage::SqliteDatabase& db, const EventRetention& retention,
                             std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // Reads rows back, oldest first unless asked otherwise. Throws
    // Engine::Storage::SqliteError naming the file when it cannot be read.
    static std::vector<StoredEvent> Query(const std::filesystem::path& file, const EventQuery& query = {});
    // The rows Query gives, in its order, handed over one at a time as they
    // are read: memory stays flat whatever the count. Throws as Query.
    static void ForEach(const std::filesystem::path& file, const EventQuery& query,
                        const std::function<void(const StoredEventView&)>& visit);
    // The rows Query gives, counted by service, kind and name, in byte order
    // of the three; the database does the counting. Throws as Query.
    static std::vector<EventCount> CountByName(const std::filesystem::path& file,
                                               const EventQuery& query = {});

    // UTC "yyyy-MM-ddTHH:mm:ss.fffZ".
    static std::string FormatTime(std::chrono::system_clock::time_point time);

private:
    enum class OpenState
    {
        Opening,
        Open,
        Broken,
    };

    struct Connection;
    void Open(Connection& connection);
    void Write(Connection& connection, const std::deque<AnalyticsEvent>& batch, bool usable);
    void WriterLoop();
    void WriteQueuedHere();

    std::filesystem::path file;
    EventRetention retention;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable progress;
    std::deque<AnalyticsEvent> queue;
    std::uint64_t appended = 0;
    std::uint64_t processed = 0;
    std::uint64_t written = 0;
    std::uint64_t dropped = 0;
    OpenState openState = OpenState::Opening;
    bool stopping = false;
    bool closed = false;
    std::thread writer;
    // Where no thread can start: the connection used on the caller's thread.
    std::unique_ptr<Connection> here;
};

} // namespace Quorl::Services
