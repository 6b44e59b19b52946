// The issue-tracker client against a loopback server that answers with the
// answers captured from a real tracker (tests/data/framework/tracker) and
// checks updates as that tracker does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/core/LogSink.h"
#include "qn/network/redmine/Redmine.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/engine/net/NetTestSupport.h"

using namespace QN::Redmine;

namespace
{
// Reads a captured answer byte for byte; binary mode keeps its line endings. A file that cannot be
// opened gives an empty string and no error, so a wrong name shows up later as a failed parse.
std::string Captured(const std::string& name)
{
    std::ifstream in(std::string(QUORL_TEST_DATA_DIR) + "/framework/tracker/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// SetUp hands it to the client through the environment variable, and the update route compares the
// request header with it.
const char* const Key = "0123456789abcdef0123456789abcdef01234567";

// One request as the server received it. Remember fills it by position, so the order of the
// members matters.
struct Seen
{
    std::string method, target, apiKey, body;
};

// A loopback HTTP server on its own port, stopped with the object.
class Loopback
{
public:
    httplib::Server Server;
    int Port = 0;

    void Start()
    {
        Server.set_tcp_nodelay(true);
        // Binding happens on the calling thread, so Port is known before the listener starts.
        Port = Server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { Server.listen_after_bind(); });
        // Waits until the listener is up, so that neither a request nor an early stop can come
        // before it.
        while (!Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(Port); }
    ~Loopback()
    {
        // Stopping makes the listening call return, which lets the join finish. A thread that is
        // still joinable when destroyed would terminate the program; the check covers an object
        // that was never started.
        Server.stop();
        if (thread.joinable())
            thread.join();
    }

private:
    std::thread thread;
};

// Gives each test its own tracker, a configuration that points at it and the access key in the
// environment. The client's calls block, so a test can look at the results and the recorded
// requests as soon as a call returns.
class RedmineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The captured answer of project 1 or issue 1; other ids are unknown (404).
        auto serve = [this](const char* pattern, const char* file)
        {
            // The handler runs long after this lambda has returned, so the file name is captured
            // by value.
            tracker.Server.Get(pattern,
                               [this, file](const httplib::Request& req, httplib::Response& res)
                               {
                                   Remember(req);
                                   // The list route has no capture group, so its matches hold only
                                   // the whole path and the id check is skipped. For
                                   // /issues/9.json the group is "9" and the answer is 404.
                                   if (req.matches.size() > 1 && req.matches[1] != "1")
                                       res.status = 404;
                                   else
                                       res.set_content(Captured(file), "application/json");
                               });
        };
        serve("/issues.json", "issues-list.json");
        serve(R"(/issues/(\d+).json)", "issue-1.json");
        serve(R"(/projects/(\d+)/memberships.json)", "memberships.json");
        tracker.Server.Put(
            R"(/issues/(\d+).json)",
            [this](const httplib::Request& req, httplib::Response& res)
            {
                // Recorded before any check, so refused updates are in the list too.
                Remember(req);
                // As the tracker: a key is needed, issues 1 to 3 exist, and id 0
                // is no user.
                if (req.get_header_value(Redmine::AccessKeyHeader) != Key)
                    res.status = 401;
                else if (req.matches[1] != "1" && req.matches[1] != "2" && req.matches[1] != "3")
                    res.status = 404;
                else if (const auto body = nlohmann::json::parse(req.body, nullptr, false);
                         body.is_discarded() || !body.contains("issue"))
                    res.status = 400;
                else if (body["issue"].value("assigned_to_id", nlohmann::json()) == 0)
                {
                    // Reached only for a numeric 0. An absent assignee reads as null here, which
                    // is not equal to 0, so absent and null both pass.
                    res.status = 422;
                    res.set_content(Captured("update-assignee-0.422.json"), "application/json");
                }
                else
                {
                    res.status = 204;
                    res.set_header("Connection", "close");
                }
            });
        // Has to come before the configuration, which needs the port.
        tracker.Start();

        auto config = std::make_shared<RedmineConfig>();
        config->protocol = "http";
        config->hostName = "127.0.0.1:" + std::to_string(tracker.Port);
        config->projectId = 1;
        RedmineConfig::SetInstance(config);
        ::setenv(RedmineConfig::AccessKeyVariable, Key, 1);
        ::setenv("XDG_CONFIG_HOME", "/nonexistent-quorl-test", 1);
    }
    void TearDown() override
    {
        RedmineConfig::SetInstance(nullptr);
        ::unsetenv(RedmineConfig::AccessKeyVariable);
    }

    // Called on the server's threads, hence the lock.
    void Remember(const httplib::Request& req)
    {
        std::lock_guard lock(mutex);
        std::string target = req.path;
        if (!req.params.empty())
        {
            target += "?";
            // The server library sorts parameters by name and so loses their order in the address.
            // Asking for the names in a fixed order gives a stable text:
            // "/issues.json?project_id=1&key=&limit=100". An empty key counts as present and stays
            // visible.
            for (const char* name : {"project_id", "key", "limit"})
                if (req.has_param(name))
                    target += std::string(name) + "=" + req.get_param_value(name) + "&";
            // Removes the last "&", or the "?" when none of the three names was there.
            target.pop_back();
        }
        seen.push_back({req.method, target, req.get_header_value(Redmine::AccessKeyHeader), req.body});
    }

    // The callback has run by the time the call returns, so a local can collect the list. An error
    // fails the test and leaves the list empty.
    TicketList Tickets()
    {
        TicketList tickets;
        Redmine::Instance().GetTicketList([&](const TicketList& list) { tickets = list; },
                                          [&](const std::string& message) { ADD_FAILURE() << message; });
        return tickets;
    }

    // One update; the error text, empty on success.
    std::string Update(const Ticket& ticket)
    {
        int succeeded = 0;
        std::string error;
        Redmine::Instance().UpdateTicket(
            ticket, [&] { ++succeeded; }, [&](const std::string& message) { error = message; });
        // Exactly one side may report: one success without an error text, or an error without a
        // success.
        EXPECT_EQ(succeeded, error.empty() ? 1 : 0);
        return error;
    }

    std::string Url(const std::string& path) const { return tracker.Base() + path; }

    Loopback tracker;
    std::mutex mutex;
    std::vector<Seen> seen;
};

// The tracker wraps a single issue in an outer "issue" member, which this type unwraps for Exec.
struct OneTicket
{
    Ticket issue;
    void Visit(Engine::FieldVisitor& v) { v.Field("issue", issue); }
};
} // namespace

TEST_F(RedmineTest, AddressesCarryAnEmptyKey)
{
    RedmineConfig config;
    config.hostName = "tracker.example";
    config.projectId = 7;
    // The key parameter stays empty in all three addresses; the real key travels in a request
    // header. The protocol is not set here, so https is the default.
    EXPECT_EQ(Redmine::TicketListUrl(config),
              "https://tracker.example/issues.json?project_id=7&key=&limit=100");
    EXPECT_EQ(Redmine::MemberListUrl(config), "https://tracker.example/projects/7/memberships.json?key=");
    EXPECT_EQ(Redmine::UpdateTicketUrl(config, 12), "https://tracker.example/issues/12.json?key=&limit=100");
}

TEST_F(RedmineTest, ReadsTheRealTrackersAnswersWithTheirNullMembers)
{
    const TicketList tickets = Tickets();
    ASSERT_EQ(tickets.issues.size(), 3u);
    EXPECT_EQ(tickets.total_count, 3);
    EXPECT_EQ(tickets.limit, 100);

    const Ticket& estimated = tickets.issues[0];
    EXPECT_EQ(estimated.id, 3);
    EXPECT_EQ(estimated.start_date, "2024-01-15");
    EXPECT_EQ(estimated.due_date, "2024-02-15");
    // 4.5 has an exact float value, so a plain comparison works.
    EXPECT_EQ(estimated.estimated_hours, 4.5f);
    EXPECT_EQ(estimated.done_ratio, 30);
    // A missing assignee reads as id 0. This value must not be sent back as it is.
    EXPECT_EQ(estimated.assigned_to.id, 0);

    const Ticket& unassigned = tickets.issues[1];
    EXPECT_EQ(unassigned.subject, "Unassigned feature");
    EXPECT_EQ(unassigned.tracker.name, "Feature");
    // Null dates and hours stay unset optionals, which keeps them apart from an empty text or an
    // estimate of 0.
    EXPECT_FALSE(unassigned.start_date);
    EXPECT_FALSE(unassigned.due_date);
    EXPECT_FALSE(unassigned.estimated_hours);
    EXPECT_EQ(unassigned.description, "Issue without an assignee");

    const Ticket& assigned = tickets.issues[2];
    EXPECT_EQ(assigned.assigned_to.id, 6);
    EXPECT_EQ(assigned.assigned_to.name, "Dev User");
    EXPECT_EQ(assigned.priority.name, "High");

    // Optional, so that a callback that did not run differs from an answer full of defaults.
    std::optional<OneTicket> one;
    Redmine::Instance().Exec<OneTicket>(
        Url("/issues/1.json?key="), [&](const OneTicket& answer) { one = answer; },
        [&](const std::string& message) { ADD_FAILURE() << message; });
    ASSERT_TRUE(one);
    EXPECT_EQ(one->issue.subject, "Assigned bug");
    EXPECT_FALSE(one->issue.estimated_hours);

    MemberList members;
    Redmine::Instance().GetMemberList([&](const MemberList& list) { members = list; },
                                      [&](const std::string& message) { ADD_FAILURE() << message; });
    ASSERT_EQ(members.memberships.size(), 2u);
    EXPECT_EQ(members.memberships[1].user.name, "Dev User");
    EXPECT_EQ(members.memberships[1].roles.at(0).name, "Developer");
    EXPECT_EQ(members.total_count, 2);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/issues.json?project_id=1&key=&limit=100");
    EXPECT_EQ(seen[2].target, "/projects/1/memberships.json?key=");
    // The key arrived in the header of each request, although the addresses carry it empty.
    for (const auto& s : seen)
        EXPECT_EQ(s.apiKey, Key) << s.target;
}

TEST_F(RedmineTest, CustomFieldsOfOneOrManyValuesRead)
{
    // As the tracker writes them: a single value, an unset single value
    // (null), a list of values and an unset list ([]).
    tracker.Server.Get(
        "/custom.json",
        [](const httplib::Request&, httplib::Response& res)
        {
            res.set_content(
                R"({"issues":[{"id":4,"subject":"Fields","estimated_hours":null,"custom_fields":[)"
                R"({"id":1,"name":"Build","value":"42"},{"id":2,"name":"Owner","value":null},)"
                R"({"id":3,"name":"Platforms","multiple":true,"value":["Linux","Android"]},)"
                R"({"id":4,"name":"Tags","multiple":true,"value":[]}]}],"total_count":1})",
                "application/json");
        });
    std::optional<TicketList> list;
    Redmine::Instance().Exec<TicketList>(
        Url("/custom.json"), [&](const TicketList& answer) { list = answer; },
        [&](const std::string& message) { ADD_FAILURE() << message; });
    ASSERT_TRUE(list);
    ASSERT_EQ(list->issues.size(), 1u);
    const auto& fields = list->issues[0].custom_fields;
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].value, "42");
    EXPECT_FALSE(fields[0].multiple);
    // A null single value reads as an empty string.
    EXPECT_EQ(fields[1].value, "");
    EXPECT_TRUE(fields[2].multiple);
    // Lists go to values, single texts to value, and multiple tells which of the two to read. It
    // stays true for an empty list.
    EXPECT_EQ(fields[2].values, (std::vector<std::string>{"Linux", "Android"}));
    EXPECT_TRUE(fields[3].multiple);
    EXPECT_TRUE(fields[3].values.empty());
}

TEST_F(RedmineTest, TicketsGoBackUnchangedAndNoIdZeroIsSent)
{
    const TicketList tickets = Tickets();
    ASSERT_EQ(tickets.issues.size(), 3u);
    // Drops the record of the list request, so that the indexes below count updates only.
    seen.clear();
    for (const Ticket& ticket : tickets.issues)
        EXPECT_EQ(Update(ticket), "") << ticket.subject;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, "/issues/3.json?key=&limit=100");
    // Nested references go back as flat ids: the project object becomes project_id. The assignee's
    // id 0 is sent as null, since the tracker refuses 0 with a 422.
    EXPECT_EQ(
        seen[0].body,
        R"({"issue":{"project_id":1,"tracker_id":1,"status_id":1,"priority_id":2,"assigned_to_id":null,)"
        R"("subject":"Estimated task","description":"Issue with estimated hours and done ratio",)"
        R"("start_date":"2024-01-15","due_date":"2024-02-15","done_ratio":30,"estimated_hours":4.5}})");
    // Unset members stay unset: no 0.0 estimate, no empty dates.
    EXPECT_EQ(
        seen[1].body,
        R"({"issue":{"project_id":1,"tracker_id":2,"status_id":1,"priority_id":2,"assigned_to_id":null,)"
        R"("subject":"Unassigned feature","description":"Issue without an assignee","start_date":null,)"
        R"("due_date":null,"done_ratio":0,"estimated_hours":null}})");
    EXPECT_NE(seen[2].body.find(R"("assigned_to_id":6,)"), std::string::npos);

    // A ticket made by hand carries only what it was given: references it
    // does not have are left out, a null description stays null.
    Ticket bare;
    // The id goes into the address and not into the body.
    bare.id = 2;
    bare.subject = "Renamed";
    EXPECT_EQ(Update(bare), "");
    // Project, tracker, status and priority have no id and are left out, while the assignee is
    // still sent as null.
    EXPECT_EQ(seen.back().body,
              R"({"issue":{"assigned_to_id":null,"subject":"Renamed","description":null,"start_date":null,)"
              R"("due_date":null,"done_ratio":0,"estimated_hours":null}})");
}

TEST_F(RedmineTest, ErrorsCarryTheTrackersReasonAndWhatToDo)
{
    struct Case
    {
        const char* label;
        const char* path;
        // Null means a read without a body; a text is sent as an update.
        const char* body;
        // Pieces that the one error message has to contain.
        std::vector<std::string> parts;
    };
    // The first case brings up the tracker's own reason from the 422 body. The other two meet ids
    // the server does not know, 404 in an update and 9 in a read.
    const Case cases[] = {
        {"refused assignee",
         "/issues/3.json?key=",
         R"({"issue":{"subject":"x","assigned_to_id":0}})",
         {"HTTP 422 from " + Url("/issues/3.json?key="), ": Assignee is invalid"}},
        {"unknown issue",
         "/issues/404.json?key=",
         R"({"issue":{"subject":"x"}})",
         {"HTTP 404", "no such issue or project"}},
        {"unknown issue read", "/issues/9.json?key=", nullptr, {"HTTP 404"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> errors;
        Redmine::Instance().Exec<Response>(
            Url(c.path), c.body ? std::optional<std::string>(c.body) : std::nullopt,
            [&](const Response&) { ADD_FAILURE() << c.label << ": no success expected"; },
            [&](const std::string& message) { errors.push_back(message); });
        // One failure gives one call of the error callback, even for an answer that has a body.
        ASSERT_EQ(errors.size(), 1u) << c.label;
        for (const auto& part : c.parts)
            EXPECT_NE(errors[0].find(part), std::string::npos) << c.label << ": " << errors[0];
    }

    ::unsetenv(RedmineConfig::AccessKeyVariable);
    Ticket ticket;
    ticket.id = 3;
    const std::string error = Update(ticket);
    EXPECT_NE(error.find("HTTP 401"), std::string::npos) << error;
    // Without a key the tracker answers 401, and the message names the variable to set. The key
    // was available in the calls above, so it is looked up for each request.
    EXPECT_NE(error.find(RedmineConfig::AccessKeyVariable), std::string::npos) << error;
}

TEST_F(RedmineTest, LoggedAnswersHaveTheirKeysMasked)
{
    tracker.Server.Get("/users/current.json",
                       [](const httplib::Request&, httplib::Response& res)
                       {
                           // The answer holds the key under its own member name, so masking the
                           // request alone would not be enough.
                           res.set_content(std::string(R"({"user":{"id":5,"login":"api","api_key":")") + Key +
                                               R"(","custom_fields":[{"id":1,"name":"Token","value":"x"}]}})",
                                           "application/json");
                       });
    std::vector<std::string> logged;
    const auto listener = Engine::Log::AddListener([&](Engine::Log::Level, std::string_view line)
                                                   { logged.emplace_back(line); });
    // Declares only the login; members of the answer that Visit does not name are ignored.
    struct User
    {
        std::string login;
        void Visit(Engine::FieldVisitor& v) { v.Field("login", login); }
    };
    struct CurrentUser
    {
        User user;
        void Visit(Engine::FieldVisitor& v) { v.Field("user", user); }
    };
    std::string login;
    Redmine::Instance().Exec<CurrentUser>(
        Url("/users/current.json?key="), [&](const CurrentUser& answer) { login = answer.user.login; },
        [&](const std::string& message) { ADD_FAILURE() << message; });
    // The listener refers to the local vector, so it has to be removed before the test ends.
    Engine::Log::RemoveListener(listener);
    EXPECT_EQ(login, "api");
    ASSERT_EQ(logged.size(), 1u);
    // The key is gone from the single logged line, but its member name and the neighbouring values
    // remain readable.
    EXPECT_EQ(logged[0].find(Key), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(R"("api_key":"********")"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(R"("login":"api")"), std::string::npos) << logged[0];
}

TEST_F(RedmineTest, RedirectsNeitherCarryTheKeyAwayNorDropAnUpdate)
{
    Loopback elsewhere;
    std::vector<Seen> seenElsewhere;
    // Matches any path, so whatever might reach the other server is recorded together with its key
    // header.
    elsewhere.Server.Get(".*",
                         [&](const httplib::Request& req, httplib::Response& res)
                         {
                             seenElsewhere.push_back({req.method, req.path,
                                                      req.get_header_value(Redmine::AccessKeyHeader),
                                                      req.body});
                             res.set_content(Captured("issues-list.json"), "application/json");
                         });
    elsewhere.Start();
    // The two moved routes do not call Remember, so seen would hold only requests that followed a
    // redirect. Another port already makes another origin.
    tracker.Server.Get("/moved/issues.json", [&](const httplib::Request&, httplib::Response& res)
                       { res.set_redirect(elsewhere.Base() + "/issues.json"); });
    // This redirect stays on the same origin, so the only reason to refuse it is the lost body.
    tracker.Server.Put("/moved/issues/3.json", [](const httplib::Request&, httplib::Response& res)
                       { res.set_redirect("/issues/3.json", 302); });

    std::vector<std::string> errors;
    Redmine::Instance().Exec<TicketList>(
        Url("/moved/issues.json?project_id=1&key=&limit=100"),
        [&](const TicketList&) { ADD_FAILURE() << "no success expected"; },
        [&](const std::string& message) { errors.push_back(message); });
    // A 302 turns the PUT into a body-less GET: a failure, never a success.
    Redmine::Instance().Exec<Response>(
        Url("/moved/issues/3.json?key="), std::optional<std::string>(R"({"issue":{"subject":"x"}})"),
        [&](const Response&) { ADD_FAILURE() << "no success expected"; },
        [&](const std::string& message) { errors.push_back(message); });
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("another origin"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(elsewhere.Base()), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("would drop the request body"), std::string::npos) << errors[1];
    // The refusal came before any contact: the other server got neither the request nor the key.
    EXPECT_TRUE(seenElsewhere.empty());
    for (const auto& s : seen)
        EXPECT_NE(s.method, "GET") << s.target; // the update was never re-sent without its body
}

TEST_F(RedmineTest, RefusedConnectionBadAndDeepJsonReachTheErrorCallback)
{
    tracker.Server.Get("/broken.json", [](const httplib::Request&, httplib::Response& res)
                       { res.set_content("{not json", "application/json"); });
    tracker.Server.Get("/deep.json",
                       [](const httplib::Request&, httplib::Response& res)
                       {
                           // The brackets are balanced and the text is well formed, so only its
                           // depth of 100000 arrays can cause the error.
                           res.set_content(R"({"issues":)" + std::string(100000, '[') +
                                               std::string(100000, ']') + R"(,"total_count":1,"offset":0})",
                                           "application/json");
                       });
    std::vector<std::string> errors;
    for (const std::string& url :
         {std::string("http://127.0.0.1:1/issues.json"), Url("/broken.json"), Url("/deep.json")})
        Redmine::Instance().Exec<TicketList>(
            url, [&](const TicketList&) { ADD_FAILURE() << url << ": no success expected"; },
            [&](const std::string& m) { errors.push_back(m); });
    // One error for each address, in the order of the list, so the indexes below match it.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_NE(errors[1].find("malformed JSON"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("nested deeper than"), std::string::npos) << errors[2];
}

// The tracker's hostile peers: a silent server, a drip, a close mid-body and
// an endless answer each end the call within the configured limit, with the
// transport's own error, instead of blocking the caller.
TEST_F(RedmineTest, HostilePeersEndTheBlockingCallWithWhatHappened)
{
    Engine::Testing::TempFolder served;
    // 200 * 1024 = 204800 bytes, the total named in the message for the closed connection.
    served.Write("issues.json", std::string(200 * 1024, ' '));
    Tools::AssetServer peers{served.Path()};
    peers.Start();
    peers.Stall("/stall/issues.json");
    // Data keeps arriving every 100 ms, so a limit on silence alone would not end the call; the
    // 0.5 s has to cover the whole transfer.
    peers.Drip("/drip/issues.json", std::chrono::milliseconds(100));
    // Closes after 1000 bytes, the other number in that message.
    peers.Drop("/closed/issues.json", 1000);
    peers.Endless("/endless/issues.json");
    for (const char* folder : {"stall", "drip", "closed"})
        served.Write(std::string(folder) + "/issues.json", std::string(200 * 1024, ' '));
    struct Case
    {
        const char* path;
        float timeout; // the endless answer meets the size cap well before its limit
        const char* expected;
    };
    // 16777216 bytes are 16 * 1024 * 1024, the most the client accepts for one answer.
    const Case cases[] = {
        {"/stall/issues.json", 0.5f, "timed out after 0.5 s"},
        {"/drip/issues.json", 0.5f, "timed out after 0.5 s"},
        {"/closed/issues.json", 0.5f, "Connection closed by the server after 1000 of 204800 bytes"},
        {"/endless/issues.json", 60.f, "larger than the limit of 16777216 bytes"},
    };
    for (const auto& c : cases)
    {
        // Copies the fixture's configuration and installs the copy, so only the timeout differs
        // from case to case.
        auto config = std::make_shared<RedmineConfig>(*RedmineConfig::Instance());
        config->timeoutSeconds = c.timeout;
        RedmineConfig::SetInstance(config);
        std::string error;
        Redmine::Instance().Exec<TicketList>(
            peers.BaseUrl() + c.path,
            [&](const TicketList&) { ADD_FAILURE() << c.path << ": no success expected"; },
            [&](const std::string& m) { error = m; });
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.path << ": " << error;
        // The message also names the address, so a failure can be traced to its request.
        EXPECT_NE(error.find(peers.BaseUrl() + c.path), std::string::npos) << error;
    }
}
