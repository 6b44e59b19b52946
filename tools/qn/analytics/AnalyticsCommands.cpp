// qn analytics list|summary: the events the local analytics services stored
// (analytics.sqlite in the game's data folder), printed and filtered.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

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
using Quorl::Services::StoredEvent;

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

std::vector<StoredEvent> Rows(const AnalyticsOptions& o)
{
    if (o.limit && *o.limit < 0)
        throw ToolError("--limit must be 0 or more, not " + std::to_string(*o.limit));
    EventQuery query;
    query.Service = o.service;
    query.Kind = o.kind;
    query.NameContains = o.name;
    query.ParameterName = o.parameter;
    query.Since = o.since;
    query.Until = o.until;
    query.Limit = o.limit;
    query.NewestFirst = o.newest;
    const auto file = DatabaseOf(o);
    try
    {
        return AnalyticsEventStore::Query(file, query);
    }
    catch (const std::exception& e)
    {
        throw ToolError("the analytics database '" + file.string() + "' cannot be read: " + e.what());
    }
}

void List(const AnalyticsOptions& o)
{
    const auto rows = Rows(o);
    std::string out;
    if (o.json)
    {
        Engine::OrderedJson list = Engine::OrderedJson::array();
        for (const auto& row : rows)
            list.push_back({{"id", row.Id},
                            {"time", row.Time},
                            {"service", row.Service},
                            {"kind", row.Kind},
                            {"name", row.Name},
                            {"parameterName", row.ParameterName},
                            {"value", row.Value},
                            {"progressionStatus", row.ProgressionStatus}});
        out = list.dump(2) + "\n";
    }
    else
    {
        out = "id\ttime\tservice\tkind\tname\tparameter\tvalue\tstatus\n";
        for (const auto& row : rows)
            out += std::to_string(row.Id) + "\t" + row.Time + "\t" + row.Service + "\t" + row.Kind + "\t" +
                   row.Name + "\t" + row.ParameterName + "\t" + row.Value + "\t" + row.ProgressionStatus +
                   "\n";
    }
    WriteFile("", out);
}

void Summary(const AnalyticsOptions& o)
{
    std::map<std::tuple<std::string, std::string, std::string>, std::int64_t> counts;
    std::int64_t total = 0;
    for (const auto& row : Rows(o))
    {
        ++counts[{row.Service, row.Kind, row.Name}];
        ++total;
    }
    std::string out = "count\tservice\tkind\tname\n";
    for (const auto& [key, count] : counts)
        out += std::to_string(count) + "\t" + std::get<0>(key) + "\t" + std::get<1>(key) + "\t" +
               std::get<2>(key) + "\n";
    out += std::to_string(total) + "\t(all)\n";
    WriteFile("", out);
}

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
    auto list = std::make_shared<AnalyticsOptions>();
    CLI::App* listCmd = group.add_subcommand("list", "Print stored analytics events, oldest first");
    AddFilterOptions(*listCmd, *list);
    listCmd->add_option("--limit,-n", list->limit, "at most this many events");
    listCmd->add_flag("--newest", list->newest, "newest first");
    listCmd->add_flag("--json", list->json, "print a JSON array instead of tab-separated lines");
    listCmd->callback([list] { List(*list); });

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
