// qn analytics list|summary: the events the local analytics services stored
// (analytics.sqlite in the game's data folder), printed and filtered.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/OrderedJson.h"
#include <CLI/CLI.hpp>

#include "engine/app/Application.h"
#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "tools/qn/CommandGroup.h"
#include "tools/qn/ToolIO.h"

namespace QN::Tool
{
namespace
{

using Quorl::Services::AnalyticsEventStore;
using Quorl::Services::EventQuery;
using Quorl::Services::StoredEventView;

struct AnalyticsOptions
{
    std::string database;
    std::string dataDir;
    std::optional<std::string> service;
    std::optional<std::string> kind;
    std::optional<std::string> name;
    std::optional<std::string> parameter;
    std::optional<std::string> since;
    std::optional<std::string> until;
    std::optional<std::int64_t> limit;
    bool newest = false;
    bool json = false;
};

// An explicit file wins over a data folder, and the default data path is used only when both are
// empty. The result is known to exist at the time of the check, which lets callers report a
// missing file differently from an unreadable one.
std::filesystem::path DatabaseOf(const AnalyticsOptions& o)
{
    std::filesystem::path file;
    if (!o.database.empty())
        file = o.database;
    else if (!o.dataDir.empty())
        file = std::filesystem::path(o.dataDir) / AnalyticsEventStore::FileName;
    else
        file = std::filesystem::path(Engine::Application::DefaultPersistentDataPath("quorl")) /
               AnalyticsEventStore::FileName;
    if (!std::filesystem::exists(file))
        throw ToolError("analytics database '" + file.string() +
                        "' does not exist (run the game once, or give --db FILE or --data-dir DIR)");
    return file;
}

EventQuery QueryOf(const AnalyticsOptions& o)
{
    // Zero is accepted and passed on as a real limit; only an unset limit leaves the query without
    // one.
    if (o.limit && *o.limit < 0)
        throw UsageError("--limit must be 0 or more, not " + std::to_string(*o.limit));
    // The optionals are copied as they are, so a filter that was not given stays distinct from one
    // given as empty text.
    EventQuery query;
    query.Service = o.service;
    query.Kind = o.kind;
    query.NameContains = o.name;
    query.ParameterName = o.parameter;
    query.Since = o.since;
    query.Until = o.until;
    query.Limit = o.limit;
    query.NewestFirst = o.newest;
    return query;
}

// Runs a read of the database, naming the file in any failure.
template <class Read> void ReadDatabase(const std::filesystem::path& file, Read&& read)
{
    try
    {
        read();
    }
    catch (const ToolError&)
    {
        // A ToolError already has its final wording, and this handler has to come first because
        // the next one would catch it too and wrap it a second time. The bare rethrow also keeps a
        // UsageError's own type, on which the exit code depends.
        throw;
    }
    catch (const std::exception& e)
    {
        throw ToolError("the analytics database '" + file.string() + "' cannot be read: " + e.what());
    }
}

// Standard output through a buffer written out in large pieces, so printing
// a million rows holds no more than one piece. What is left is written by
// Flush only: a failed read prints nothing more.
class BufferedOutput
{
public:
    std::string& Text() { return text; }
    void FlushIfFull()
    {
        // The threshold is 65536 bytes and is tested after a row has been appended, so a piece can
        // exceed it by part of one row but never splits a row.
        if (text.size() >= 1 << 16)
            Flush();
    }
    void Flush()
    {
        // An empty path means standard output. Clearing afterwards keeps the same rows from being
        // written again by the next flush.
        if (!text.empty())
            WriteFile("", text);
        text.clear();
    }

private:
    std::string text;
};

// The field order here must match the header line that List writes, since nothing else ties a
// value to its column.
void AppendTsvRow(std::string& out, const StoredEventView& row)
{
    out += std::to_string(row.Id);
    for (const std::string_view field :
         {row.Time, row.Service, row.Kind, row.Name, row.ParameterName, row.Value, row.ProgressionStatus})
    {
        out += '\t';
        out += field;
    }
    out += '\n';
}

// One element of the JSON array as a whole-array dump with two-space indent
// writes it: the object indented by one level.
void AppendJsonRow(std::string& out, const StoredEventView& row)
{
    const Engine::OrderedJson object = {
        {"id", row.Id},           {"time", row.Time},
        {"service", row.Service}, {"kind", row.Kind},
        {"name", row.Name},       {"parameterName", row.ParameterName},
        {"value", row.Value},     {"progressionStatus", row.ProgressionStatus}};
    // The first line's indent is added here because the loop only indents after a line break. No
    // break follows the closing brace: List writes the separator once it knows whether another row
    // comes.
    out += "  ";
    for (const char c : object.dump(2))
    {
        out += c;
        if (c == '\n')
            out += "  "; // strings are escaped, so every line break is the dump's own
    }
}

void List(const AnalyticsOptions& o)
{
    // The query is built before the file is looked up, so a bad --limit is reported as a usage
    // error even when the database is missing too.
    const EventQuery query = QueryOf(o);
    const auto file = DatabaseOf(o);
    BufferedOutput out;
    std::size_t rows = 0;
    // The header only enters the buffer here. It is printed for an empty result as well, but not
    // when the read fails before the first flush.
    if (!o.json)
        out.Text() = "id\ttime\tservice\tkind\tname\tparameter\tvalue\tstatus\n";
    ReadDatabase(file,
                 [&]
                 {
                     AnalyticsEventStore::ForEach(file, query,
                                                  [&](const StoredEventView& row)
                                                  {
                                                      if (!o.json)
                                                          AppendTsvRow(out.Text(), row);
                                                      else
                                                      {
                                                          // The separator goes before a row, not after it,
                                                          // because the callback cannot tell which row is
                                                          // last. Two rows give "[", row, ",", row, and the
                                                          // closing bracket is added after the read.
                                                          out.Text() += rows == 0 ? "[\n" : ",\n";
                                                          AppendJsonRow(out.Text(), row);
                                                      }
                                                      ++rows;
                                                      out.FlushIfFull();
                                                  });
                 });
    // With no rows the opening bracket was never written, so the whole array is written here as
    // "[]".
    if (o.json)
        out.Text() += rows == 0 ? "[]\n" : "\n]\n";
    out.Flush();
}

void Summary(const AnalyticsOptions& o)
{
    const EventQuery query = QueryOf(o);
    const auto file = DatabaseOf(o);
    std::vector<Quorl::Services::EventCount> counts;
    // The counts are collected in full before any output is formed, so a failed read prints no
    // partial table.
    ReadDatabase(file, [&] { counts = AnalyticsEventStore::CountByName(file, query); });
    std::int64_t total = 0;
    std::string out = "count\tservice\tkind\tname\n";
    for (const auto& c : counts)
    {
        out += std::to_string(c.Count) + "\t" + c.Service + "\t" + c.Kind + "\t" + c.Name + "\n";
        total += c.Count;
    }
    // The total is the sum of the rows above: counts of 3 and 5 end with "8 (all)", and an empty
    // result still prints "0 (all)".
    out += std::to_string(total) + "\t(all)\n";
    WriteFile("", out);
}

// The parser stores references to the fields of `o`, so the caller must keep that object alive
// until parsing and the callback are done.
void AddFilterOptions(CLI::App& cmd, AnalyticsOptions& o)
{
    auto* db = cmd.add_option("--db", o.database, "the analytics database file (analytics.sqlite)");
    cmd.add_option("--data-dir", o.dataDir, "the game's data folder holding analytics.sqlite")->excludes(db);
    cmd.add_option("--service", o.service,
                   "only this service: event-analytics, progression-analytics, social-platform");
    cmd.add_option("--kind", o.kind, "only this kind: event, design, progression, dimension, activation");
    cmd.add_option("--name", o.name, "only events whose name contains this text");
    cmd.add_option("--parameter", o.parameter, "only events with this parameter name");
    cmd.add_option("--since", o.since,
                   "only events at or after this UTC time (e.g. 2024-05-01 or 2024-05-01T12:00)");
    cmd.add_option("--until", o.until, "only events before this UTC time");
}

void AddAnalyticsCommands(CLI::App& group)
{
    // The callback's copy of the shared pointer keeps the options alive after this function
    // returns, while the parser still writes into them. Each command has its own object, so values
    // given to one cannot reach the other.
    auto list = std::make_shared<AnalyticsOptions>();
    CLI::App* listCmd = group.add_subcommand("list", "Print stored analytics events, oldest first");
    AddFilterOptions(*listCmd, *list);
    listCmd->add_option("--limit,-n", list->limit, "at most this many events");
    listCmd->add_flag("--newest", list->newest, "newest first");
    listCmd->add_flag("--json", list->json, "print a JSON array instead of tab-separated lines");
    listCmd->callback([list] { List(*list); });

    // Summary offers no --limit, so that field stays unset and the counts are not cut short.
    auto summary = std::make_shared<AnalyticsOptions>();
    CLI::App* summaryCmd =
        group.add_subcommand("summary", "Count stored analytics events by service, kind and name");
    AddFilterOptions(*summaryCmd, *summary);
    summaryCmd->callback([summary] { Summary(*summary); });
}

const CommandGroup Registration{
    "analytics", "Print and filter the events the local analytics services stored", &AddAnalyticsCommands};

} // namespace
} // namespace QN::Tool
