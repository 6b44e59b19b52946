// The issue-tracker client against a loopback server that answers like the
// tracker's JSON interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "framework/network/redmine/Redmine.h"

using namespace QN::Redmine;

namespace
{
struct Seen
{
    // target is put together again by remember in SetUp, so it is not the raw request line.
    std::string method, target, apiKey, body;
};

class RedmineTest : public ::testing::Test
{
protected:
    // The order matters: handlers first, then the port, then the listening thread, and the
    // configuration last because its host name contains the port.
    void SetUp() override
    {
        server.set_tcp_nodelay(true);
        auto remember = [this](const httplib::Request& req)
        {
            // Handlers run on the server's threads, so appending to seen needs the lock.
            std::lock_guard lock(mutex);
            std::string target = req.path;
            // Only these three parameters are recorded, in this fixed order, whatever order the
            // client sent. With project_id 7, an empty key and limit 100 the loop leaves
            // "?project_id=7&key=&limit=100&", and pop_back drops the last "&". If none of the
            // three is present it drops the "?" instead.
            if (!req.params.empty())
            {
                target += "?";
                for (const char* name : {"project_id", "key", "limit"})
                    if (req.has_param(name))
                        target += std::string(name) + "=" + req.get_param_value(name) + "&";
                target.pop_back();
            }
            seen.push_back({req.method, target, req.get_header_value("X-Redmine-API-Key"), req.body});
        };
        // [=] copies remember, a local of SetUp, because the handler outlives this call. The copy
        // still refers to the fixture through this.
        server.Get("/issues.json",
                   [=](const httplib::Request& req, httplib::Response& res)
                   {
                       remember(req);
                       // The reply includes a member named "unknown" and a total of 250 for a
                       // single issue, so parsing must tolerate extra members and keep the total
                       // apart from the list size.
                       res.set_content(
                           R"({"issues":[{"id":3,"subject":"Crash","status":{"id":1,"name":"New"},)"
                           R"("assigned_to":{"id":9,"name":"Aki"},"estimated_hours":1.5,"unknown":true,)"
                           R"("custom_fields":[{"id":2,"name":"Build","value":"42"}]}],)"
                           R"("total_count":250,"offset":0,"limit":100})",
                           "application/json");
                   });
        server.Get(
            R"(/projects/(\d+)/memberships.json)",
            [=](const httplib::Request& req, httplib::Response& res)
            {
                remember(req);
                res.set_content(
                    R"({"memberships":[{"id":1,"user":{"id":9,"name":"Aki"},"roles":[{"id":3,"name":"Dev"}]}],)"
                    R"("total_count":1})",
                    "application/json");
            });
        server.Put(R"(/issues/(\d+).json)",
                   [=](const httplib::Request& req, httplib::Response& res)
                   {
                       remember(req);
                       // The ticket number in the path picks the answer: 404 fails, any other
                       // number succeeds with 204, which carries no body for the client to parse.
                       res.status = req.matches[1] == "404" ? 404 : 204;
                   });
        // The system picks a free port, and binding on this thread means the number is known
        // before the configuration is written.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A test that sends no request could otherwise reach TearDown before the server runs;
        // stop() would then have nothing to stop and join could wait forever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        auto config = std::make_shared<RedmineConfig>();
        config->protocol = "http";
        config->hostName = "127.0.0.1:" + std::to_string(port);
        config->projectId = 7;
        // The client finds its settings through this shared instance. The environment changes
        // after it keep the access key and configuration folder of the machine's user out of the
        // tests.
        RedmineConfig::SetInstance(config);
        ::unsetenv(RedmineConfig::AccessKeyVariable);
        ::setenv("XDG_CONFIG_HOME", "/nonexistent-quorl-test", 1);
    }
    void TearDown() override
    {
        // stop() makes listen_after_bind return, so it has to come before join.
        server.stop();
        thread.join();
        RedmineConfig::SetInstance(nullptr);
        ::unsetenv(RedmineConfig::AccessKeyVariable);
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    // Handlers append under the mutex; the tests read it without the lock, after the client call
    // has returned.
    std::vector<Seen> seen;
};
} // namespace

TEST_F(RedmineTest, AddressesCarryAnEmptyKey)
{
    // A separate configuration with the protocol left at its default, which the expected addresses
    // show to be https.
    RedmineConfig config;
    config.hostName = "tracker.example";
    config.projectId = 7;
    EXPECT_EQ(Redmine::TicketListUrl(config),
              "https://tracker.example/issues.json?project_id=7&key=&limit=100");
    EXPECT_EQ(Redmine::MemberListUrl(config), "https://tracker.example/projects/7/memberships.json?key=");
    EXPECT_EQ(Redmine::UpdateTicketUrl(config, 12), "https://tracker.example/issues/12.json?key=&limit=100");
}

TEST_F(RedmineTest, ListsAreParsedAndTheAccessKeyTravelsOnlyInTheHeader)
{
    ::setenv(RedmineConfig::AccessKeyVariable, "secret-access-key", 1);
    int calls = 0;
    TicketList tickets;
    Redmine::Instance().GetTicketList(
        [&](const TicketList& list)
        {
            ++calls;
            tickets = list;
        },
        [&](const std::string& message) { ADD_FAILURE() << message; });
    // Checked straight after the call with no waiting, so the callback must have run before
    // GetTicketList returned.
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(tickets.issues.size(), 1u);
    EXPECT_EQ(tickets.issues[0].subject, "Crash");
    EXPECT_EQ(tickets.issues[0].assigned_to.name, "Aki");
    EXPECT_FLOAT_EQ(tickets.issues[0].estimated_hours, 1.5f);
    EXPECT_EQ(tickets.issues[0].custom_fields.at(0).value, "42");
    EXPECT_EQ(tickets.total_count, 250);

    MemberList members;
    Redmine::Instance().GetMemberList([&](const MemberList& list) { members = list; },
                                      [&](const std::string& message) { ADD_FAILURE() << message; });
    ASSERT_EQ(members.memberships.size(), 1u);
    EXPECT_EQ(members.memberships[0].roles.at(0).name, "Dev");

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/issues.json?project_id=7&key=&limit=100");
    EXPECT_EQ(seen[1].target, "/projects/7/memberships.json?key=");
    for (const auto& s : seen)
    {
        EXPECT_EQ(s.apiKey, "secret-access-key");
        // "secret" is a piece of the key set above, so the check also catches a key that was only
        // partly copied into the address.
        EXPECT_EQ(s.target.find("secret"), std::string::npos);
    }
}

TEST_F(RedmineTest, UpdateSendsTheEditableMembersAndReportsStatus)
{
    Ticket ticket;
    ticket.id = 5;
    ticket.project.id = 7;
    ticket.tracker.id = 1;
    ticket.status.id = 2;
    ticket.priority.id = 4;
    ticket.subject = "Fix \"quotes\"";
    ticket.done_ratio = 50;
    // Set only to show that the author is left out: 99 must not appear in the body below.
    ticket.author.id = 99;
    int succeeded = 0;
    std::vector<std::string> errors;
    Redmine::Instance().UpdateTicket(
        ticket, [&] { ++succeeded; }, [&](const std::string& m) { errors.push_back(m); });
    EXPECT_EQ(succeeded, 1);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, "/issues/5.json?key=&limit=100");
    EXPECT_EQ(seen[0].apiKey, ""); // no key set: none sent
    // Compared as exact text, so member order and number format count. Members never set are still
    // sent: 0 for the assignee, empty dates and 0.0 hours.
    EXPECT_EQ(seen[0].body,
              R"({"issue":{"project_id":7,"tracker_id":1,"status_id":2,"priority_id":4,)"
              R"("assigned_to_id":0,"subject":"Fix \"quotes\"","description":"","start_date":"",)"
              R"("due_date":"","done_ratio":50,"estimated_hours":0.0}})");

    // Makes the handler answer 404. succeeded must stay at 1 from the first update, and the
    // message has to contain the status.
    ticket.id = 404;
    Redmine::Instance().UpdateTicket(
        ticket, [&] { ++succeeded; }, [&](const std::string& m) { errors.push_back(m); });
    EXPECT_EQ(succeeded, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("404"), std::string::npos);
}

TEST_F(RedmineTest, RefusedConnectionAndBadJsonReachTheErrorCallback)
{
    std::vector<std::string> errors;
    // Relies on nothing listening on loopback port 1, so the failure comes from the connection,
    // before any HTTP status exists.
    Redmine::Instance().Exec<TicketList>(
        "http://127.0.0.1:1/issues.json", [&](const TicketList&) { ADD_FAILURE() << "no success expected"; },
        [&](const std::string& m) { errors.push_back(m); });
    // The status stays at the default 200, so only parsing the body can fail here.
    server.Get("/broken.json", [](const httplib::Request&, httplib::Response& res)
               { res.set_content("{not json", "application/json"); });
    Redmine::Instance().Exec<TicketList>(
        "http://127.0.0.1:" + std::to_string(port) + "/broken.json",
        [&](const TicketList&) { ADD_FAILURE() << "no success expected"; },
        [&](const std::string& m) { errors.push_back(m); });
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_FALSE(errors[1].empty());
}
