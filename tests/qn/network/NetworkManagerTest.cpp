// The command queue end to end against the reference game server on
// 127.0.0.1: handshake, session, retries, error levels and every failure
// class of a response.
#include <gtest/gtest.h>

#include <chrono>

#include <httplib.h>

#include "engine/net/WebRequest.h"
#include "qn/network/Commands.h"
#include "qn/network/WirePrimitives.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/qn/network/NetworkFixture.h"
#include "tools/gameserver/GameServer.h"

using namespace QN::Network;
using QN::Tools::Fault;
using QN::Tools::FaultKind;
using QN::Tools::GameServer;

namespace
{
// Tallies how commands ended: success, error or critical. Started stores references to it in the
// command's events, so it has to outlive the commands it counts; one object may count several of
// them.
struct Outcome
{
    int succeeded = 0;
    int critical = 0;
    std::vector<NetworkException> errors;
};

// Attaches the three handlers before Start, so that no outcome can be missed. The returned pointer
// may be dropped: many tests do so and still get their events, as the queue keeps the command
// alive.
template <class C> std::shared_ptr<C> Started(Outcome& outcome)
{
    auto command = std::make_shared<C>();
    command->SucceededEvent = [&outcome] { ++outcome.succeeded; };
    command->ErrorEvent = [&outcome](const NetworkException& e) { outcome.errors.push_back(e); };
    command->CriticalEvent = [&outcome] { ++outcome.critical; };
    command->Start();
    return command;
}

// Runs the real client against one shared server. Each test starts with an empty request record,
// no pending faults and a new manager, while the server and its port stay the same.
class NetworkManagerTest : public Testing::NetworkFixture
{
protected:
    // One server for the suite: stopping one waits for its kept-alive connections.
    static void SetUpTestSuite()
    {
        server = std::make_unique<GameServer>(Testing::InitialKey);
        port = server->Start();
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        NetworkFixture::SetUp();
        // The server is shared, so a fault left unused or a request recorded by an earlier test
        // would spoil the counts of this one.
        server->ClearFaults();
        server->ClearRequests();
        // Replaces the base fixture's address before the manager is created. Without retries one
        // command makes one request, which keeps faults and requests in step.
        UseServer("127.0.0.1:" + std::to_string(port), 5.0f, 0);
        NetworkManager::CreateInstance();
    }

    // Steps frames in real time until `done` holds (false after 15 s).
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // A frame is stepped before the first check, so a command that was only just started
            // gets its chance to enter the queue.
            runner.Step(1);
            if (done())
                return true;
            // Gives the real sockets some time between frames; stepping alone would spin without
            // the answer having arrived.
            Engine::WebRequest::Wait(2);
        }
        return false;
    }
    // Waits until the tallied outcomes reach the expected number and the manager has no connection
    // open. The second condition matters because an event can arrive while the manager is still
    // finishing the request. More outcomes than expected also end the wait, so tests check the
    // exact counts themselves.
    bool RunUntilIdle(const Outcome& o, int expected = 1)
    {
        return RunUntil(
            [&]
            {
                return o.succeeded + static_cast<int>(o.errors.size()) + o.critical >= expected &&
                       !NetworkManager::IsConnection();
            });
    }
    // Opens a session and creates an account, in this order because the entry request already
    // carries the session id from the gate's answer. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void Handshake()
    {
        Outcome o;
        Started<GateOpen>(o);
        Started<UserEntry>(o);
        ASSERT_TRUE(RunUntilIdle(o, 2));
        ASSERT_EQ(o.succeeded, 2);
    }

    // Held by pointer so that TearDownTestSuite can stop the server at a defined moment instead of
    // at program exit.
    static inline std::unique_ptr<GameServer> server;
    static inline int port = 0;
};
} // namespace

TEST_F(NetworkManagerTest, HandshakeStoresCredentialsAndLoginSendsThem)
{
    const std::string uuid = NetworkManager::SaveData().UUID();
    // 32 hex digits and 4 hyphens. The uuid exists before anything has been sent.
    ASSERT_EQ(uuid.size(), 36u);
    EXPECT_FALSE(NetworkManager::IsEntry());

    Outcome o;
    auto gate = Started<GateOpen>(o);
    auto entry = Started<UserEntry>(o);
    // Started before the entry has been answered, yet its request carries the new account (checked
    // below), so the credentials are filled in when the command's turn comes.
    auto login = Started<UserLogin>(o);
    std::vector<std::int64_t> times;
    NetworkManager::TimeEvent().Add([&](std::int64_t t) { times.push_back(t); });
    ASSERT_TRUE(RunUntilIdle(o, 3));
    EXPECT_EQ(o.succeeded, 3) << (o.errors.empty() ? "" : o.errors[0].Message());
    EXPECT_TRUE(NetworkManager::IsEntry());
    EXPECT_FALSE(NetworkManager::IsLoading());
    // The time event fires once for each of the three commands.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GT(times[0], 0);

    ASSERT_NE(gate->ResponseData(), nullptr);
    EXPECT_EQ(gate->ResponseData()->ResVer(), "1");
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Path, "/gate/open/");
    EXPECT_EQ(requests[0].Json["api"]["uuid"], uuid);
    EXPECT_EQ(requests[2].Json["user"]["uid"], NetworkManager::SaveData().UserId());
    EXPECT_EQ(requests[2].Json["user"]["pwd"], NetworkManager::SaveData().Password());
    auto hasSid = [](const QN::Tools::RecordedRequest& r)
    {
        for (const auto& [name, value] : r.Headers)
            if (name == "sid")
                return true;
        return false;
    };
    // The session id comes with the first answer, so the first request cannot have one and the two
    // after it do.
    EXPECT_FALSE(hasSid(requests[0]));
    EXPECT_TRUE(hasSid(requests[1]));
    EXPECT_TRUE(hasSid(requests[2]));
    // user/entry answered without key and session: the next request kept both.
    EXPECT_EQ(NetworkManager::Instance()->Activity()->SessionId(), gate->ResponseData()->Sessionid());
    EXPECT_EQ(NetworkManager::Instance()->Activity()->SharedKey(), gate->ResponseData()->SharedKey());

    // A restart reads the same identity and account from the encrypted record.
    const std::string uid = NetworkManager::SaveData().UserId();
    NetworkManager::DestroyInstance();
    runner.Step(1);
    // Read after the manager was destroyed, so the values come from the stored record and not from
    // the old instance.
    EXPECT_EQ(NetworkManager::SaveData().UUID(), uuid);
    EXPECT_EQ(NetworkManager::SaveData().UserId(), uid);
    runner.Step(1);
    NetworkManager::Reset();
    // Reset gives up the identity as a whole: there is a new uuid and the account is gone.
    EXPECT_NE(NetworkManager::SaveData().UUID(), uuid);
    EXPECT_FALSE(NetworkManager::IsEntry());
}

TEST_F(NetworkManagerTest, ObservableFormEmitsTheCommandAndTheError)
{
    std::vector<std::string> events;
    auto gate = std::make_shared<GateOpen>();
    gate->OnRequestAsObservable<GateOpen>().Subscribe(
        [&](const std::shared_ptr<GateOpen>& c) { events.push_back("next " + c->ResponseData()->ResVer()); },
        [&](std::exception_ptr) { events.push_back("error"); }, [&] { events.push_back("completed"); });
    // A success emits two events, the command itself and then the completion.
    ASSERT_TRUE(RunUntil([&] { return events.size() == 2; }));

    // A fault is used up by the next request, so it has to be pushed before the command runs.
    server->PushFault(Fault{FaultKind::Result, 20005, 0});
    auto entry = std::make_shared<UserEntry>();
    CommandBaseExtensions::OnRequestAsObservable(entry).Subscribe(
        [&](const std::shared_ptr<UserEntry>&) { events.push_back("next"); },
        [&](std::exception_ptr e)
        {
            try
            {
                // The observer gets an exception_ptr, whose type can only be seen by throwing it
                // again.
                std::rethrow_exception(e);
            }
            catch (const NetworkException& n)
            {
                events.push_back("error " + std::to_string(n.ErrorId()) + " " + n.Message());
            }
        },
        [&] { events.push_back("completed"); });
    ASSERT_TRUE(RunUntil([&] { return events.size() == 3; }));
    // An error ends the stream: no "completed" follows it.
    EXPECT_EQ(events, (std::vector<std::string>{"next 1", "completed", "error 20005 injected error 20005"}));
    ASSERT_NE(entry->Response(), nullptr);
    // The answer is decoded and kept on the command even when its result is an error, so the
    // update address can still be read.
    EXPECT_EQ(entry->ResponseData()->UrlUpdate(), "https://example.invalid/update");
}

TEST_F(NetworkManagerTest, CommandsRunOneAtATimeInStartOrder)
{
    Outcome o;
    std::vector<std::string> order;
    auto a = Started<GateOpen>(o);
    auto b = Started<GateOpen>(o);
    // Handlers can still be replaced after Start, because nothing runs until a frame is stepped.
    // This one no longer counts in o, so the wait below for one success ends with b, the later
    // command.
    a->SucceededEvent = [&] { order.push_back("a"); };
    b->SucceededEvent = [&]
    {
        order.push_back("b");
        ++o.succeeded;
    };
    runner.Step(1); // both queued by the same per-frame check
    EXPECT_EQ(NetworkManager::QueueCount(), 2u);
    ASSERT_TRUE(RunUntilIdle(o));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(server->Requests().size(), 2u);
}

TEST_F(NetworkManagerTest, ServerSwitchedOffSucceedsAtOnceWithoutSending)
{
    NetworkConfig config = ConfigFor("127.0.0.1:" + std::to_string(port), 5.0f, 0);
    config.isConnectServer = false;
    NetworkManager::SetConfig(config);
    Outcome o;
    std::vector<std::int64_t> times;
    NetworkManager::TimeEvent().Add([&](std::int64_t t) { times.push_back(t); });
    auto gate = Started<GateOpen>(o);
    // One frame is enough, as no request is made.
    runner.Step(1);
    EXPECT_EQ(o.succeeded, 1);
    // The time event still fires, with 0 in place of a server time.
    EXPECT_EQ(times, (std::vector<std::int64_t>{0}));
    // Success without an answer: in this mode a succeeded command has no response, so code that
    // reads it has to allow for null.
    EXPECT_EQ(gate->ResponseBase(), nullptr);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(NetworkManagerTest, TimeoutsAreRetriedWithTheSameBytesThenHandled)
{
    // Two retries make three attempts, and each one needs its own fault. The delay of 1500 ms is
    // well beyond the 0.3 s timeout.
    UseServer("127.0.0.1:" + std::to_string(port), 0.3f, 2);
    for (int i = 0; i < 3; ++i)
        server->PushFault(Fault{FaultKind::Delay, 0, 1500});
    std::vector<NetworkException> handled;
    NetworkErrorHandler::WarningHandler.Add(
        [&](auto, const NetworkException& e, auto next, auto)
        {
            handled.push_back(e);
            EXPECT_FALSE(NetworkManager::IsLoading());
            // Passes the error on to the command's own ErrorEvent, which ends the wait below.
            next();
        });
    Outcome o;
    Started<GateOpen>(o);
    bool loadingWhileRetrying = true;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            // Accumulates over the frames: a single frame without the loading state while the
            // request is under way makes it false for good.
            if (handled.empty() && NetworkManager::IsConnection())
                loadingWhileRetrying = loadingWhileRetrying && NetworkManager::IsLoading();
            return !o.errors.empty();
        }));
    EXPECT_TRUE(loadingWhileRetrying);
    // The first two timeouts are retried without a report; only the last one reaches the handler.
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].ClientErrorType(), ClientErrorType::Timeout);
    EXPECT_EQ(o.errors[0].ClientErrorType(), ClientErrorType::Timeout);
    // The server saw three posts once their delays ran out.
    ASSERT_TRUE(RunUntil([&] { return server->Requests().size() == 3; }));
    const auto requests = server->Requests();
    // A retry sends the stored body again instead of building and encrypting a new one.
    EXPECT_EQ(requests[0].Body, requests[1].Body);
    EXPECT_EQ(requests[1].Body, requests[2].Body);
}

TEST_F(NetworkManagerTest, ServerWarningNumberIsRetriedThenGoesToTheWarningHandler)
{
    UseServer("127.0.0.1:" + std::to_string(port), 5.0f, 1);
    server->PushFault(Fault{FaultKind::Result, 10001, 0});
    // One fault for the first attempt and one for its single retry. With only one of them the
    // retry would succeed.
    server->PushFault(Fault{FaultKind::Result, 10001, 0});
    Outcome o;
    Started<GateOpen>(o);
    ASSERT_TRUE(RunUntilIdle(o));
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.errors[0].ErrorId(), 10001);
    // None marks a number that came from the server, as opposed to a failure the client found
    // itself.
    EXPECT_EQ(o.errors[0].ClientErrorType(), ClientErrorType::None);
    EXPECT_EQ(server->Requests().size(), 2u);
}

// Transport-level hostile peers answering the API: a huge or an endless reply
// is refused while it arrives, near the decoded limit, and a close mid-body
// is reported as the transport's failure; each as a retried WWW warning.
TEST_F(NetworkManagerTest, HostileRepliesEndAsTheTransportFailureTheyAre)
{
    Engine::Testing::TempFolder served;
    Tools::AssetServer peers{served.Path()};
    peers.Start();
    peers.Huge("/huge/gate/open/", 200ull * 1024 * 1024);
    peers.Endless("/endless/gate/open/");
    peers.Drop("/closed/gate/open/", 100);
    // A 307 asks for the same method and body at the new address. The other host makes it another
    // origin, so the client has to refuse.
    peers.SetBehaviour("/redirect/gate/open/",
                       {.What = Tools::AssetServer::Behaviour::Kind::Status,
                        .StatusCode = 307,
                        .ExtraHeaders = {{"Location", "http://127.0.0.2:9/gate/open/"}}});
    // The limit is derived from the configured decoded size, as the client does it, so the
    // expected messages follow the configuration. The huge reply of 209715200 bytes is far above
    // it.
    const std::size_t cap = NetworkManager::MaxReplyBytes(NetworkManager::Config().MaxDecompressedSize());
    EXPECT_LT(cap, 24u * 1024 * 1024);
    const std::pair<const char*, std::string> cases[] = {
        {"huge", "larger than the limit of " + std::to_string(cap) + " bytes"},
        {"endless", "larger than the limit of " + std::to_string(cap) + " bytes"},
        {"closed", "Connection closed by the server after "},
        {"redirect", "not followed: a request with a body does not follow a redirect to another origin"},
    };
    for (const auto& [folder, expected] : cases)
    {
        NetworkManager::DestroyInstance();
        // The folder becomes part of the base address, so "huge" leads to /huge/gate/open/ as
        // registered above. The long timeout leaves it to the size limit to end the endless reply.
        UseServer("127.0.0.1:" + std::to_string(peers.Port()) + "/" + folder, 60.0f, 0);
        NetworkManager::CreateInstance();
        Outcome o;
        Started<GateOpen>(o);
        ASSERT_TRUE(RunUntilIdle(o)) << folder;
        ASSERT_EQ(o.errors.size(), 1u) << folder;
        EXPECT_EQ(o.errors[0].ClientErrorType(), ClientErrorType::WWW) << folder;
        EXPECT_NE(std::string(o.errors[0].what()).find(expected), std::string::npos)
            << folder << ": " << o.errors[0].what();
    }
}

// The queue holds at most maxQueuedCommands; one more is refused at once
// through its own error event, and the queue goes on.
TEST_F(NetworkManagerTest, AFullCommandQueueRefusesTheNextCommand)
{
    auto config = ConfigFor("127.0.0.1:" + std::to_string(port), 5.0f, 0);
    config.maxQueuedCommands = 3;
    NetworkManager::SetConfig(config);
    // Sized in advance: the commands keep references to the elements, which a growing vector would
    // move.
    std::vector<Outcome> outcomes(5);
    for (auto& o : outcomes)
        Started<GateOpen>(o);
    // A single frame takes the first three commands into the queue and refuses the other two.
    runner.Step(1);
    EXPECT_EQ(NetworkManager::QueueCount(), 3u);
    for (std::size_t i = 3; i < outcomes.size(); ++i)
    {
        ASSERT_EQ(outcomes[i].errors.size(), 1u) << i;
        EXPECT_NE(std::string(outcomes[i].errors[0].what()).find("the command queue is full"),
                  std::string::npos)
            << outcomes[i].errors[0].what();
    }
    // Commands run in start order, so the success of the third means that the first two are done
    // as well.
    ASSERT_TRUE(RunUntil([&] { return outcomes[2].succeeded == 1; }));
    EXPECT_EQ(outcomes[0].succeeded + outcomes[1].succeeded + outcomes[2].succeeded, 3);
}

TEST_F(NetworkManagerTest, EveryFailureClassReachesItsTypeAndLevel)
{
    // One fault with the error type and level it has to produce; the name labels a failed check.
    struct Case
    {
        const char* name;
        Fault fault;
        ClientErrorType type;
        int level;
    };
    // For server numbers the level is the number divided by 10000: 50001 gives 5 and 123456 gives
    // 12. The number -5 fits no level and becomes Unknown at level 2. Failures found while
    // checking or decoding the answer are level 2 too, while a lost connection is only a warning,
    // level 1.
    const std::vector<Case> cases = {
        {"missing result", {FaultKind::MissingResult}, ClientErrorType::InvalidResponseHeader, 2},
        {"missing hash", {FaultKind::MissingHash}, ClientErrorType::InvalidResponseHash, 2},
        {"wrong hash", {FaultKind::WrongHash}, ClientErrorType::InvalidResponseHash, 2},
        {"upper-case hash", {FaultKind::UpperCaseHash}, ClientErrorType::InvalidResponseHash, 2},
        {"not gzip", {FaultKind::NotGzip}, ClientErrorType::FailedDecompress, 2},
        {"gzip of non-Base64", {FaultKind::GzipNotBase64}, ClientErrorType::FailedDecrypt, 2},
        {"over the size limit", {FaultKind::Oversize}, ClientErrorType::FailedDecompress, 2},
        // The transport's own failure, not that of decoding the half body: retried as a warning.
        {"dropped connection", {FaultKind::Drop}, ClientErrorType::WWW, 1},
        {"maintenance", {FaultKind::Result, 50001}, ClientErrorType::None, 5},
        {"small number", {FaultKind::Result, -5}, ClientErrorType::Unknown, 2},
        {"level 12", {FaultKind::Result, 123456}, ClientErrorType::None, 12},
    };
    for (const auto& c : cases)
    {
        // SetUp allows no retries, so the case's only request uses up the fault and none is left
        // for the next case.
        server->PushFault(c.fault);
        Outcome o;
        Started<GateOpen>(o);
        ASSERT_TRUE(RunUntilIdle(o)) << c.name;
        ASSERT_EQ(o.errors.size(), 1u) << c.name;
        EXPECT_EQ(o.errors[0].ClientErrorType(), c.type) << c.name << ": " << o.errors[0].Message();
        EXPECT_EQ(static_cast<int>(o.errors[0].ErrorLevel()), c.level) << c.name;
    }
    // The queue still works afterwards.
    Outcome o;
    Started<GateOpen>(o);
    ASSERT_TRUE(RunUntilIdle(o));
    EXPECT_EQ(o.succeeded, 1);
}

TEST_F(NetworkManagerTest, ServerSwitchedOffIsAWarningWithoutHeaders)
{
    UseServer("127.0.0.1:1", 5.0f, 1); // nothing listens there
    // SetUp has already created the manager for the shared server, so the base address is changed
    // directly as well.
    NetworkManager::SetBaseApiUrl("Http://127.0.0.1:1/");
    Outcome o;
    Started<GateOpen>(o);
    ASSERT_TRUE(RunUntilIdle(o));
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.errors[0].ClientErrorType(), ClientErrorType::WWW);
    EXPECT_EQ(o.errors[0].ErrorLevel(), ErrorLevel::Warning);
}

TEST_F(NetworkManagerTest, BreakSharedKeyDecodesWithTheInitialKeyAndDropsTheSession)
{
    Handshake();
    // Makes sure there is a session to lose; otherwise the last check would pass without meaning
    // anything.
    ASSERT_FALSE(NetworkManager::Instance()->Activity()->SessionId().empty());
    // 80001 / 10000 = 8, the level that breaks the shared key.
    server->PushFault(Fault{FaultKind::Result, 80001, 0});
    Outcome o;
    auto login = Started<UserLogin>(o);
    ASSERT_TRUE(RunUntilIdle(o));
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.errors[0].ErrorLevel(), ErrorLevel::BreakSharedKey);
    EXPECT_EQ(o.errors[0].Message(), "injected error 80001"); // the body decoded under the initial key
    // The client is back to the state before a handshake: initial key and no session.
    EXPECT_EQ(NetworkManager::Instance()->Activity()->SharedKey(), Testing::InitialKey);
    EXPECT_TRUE(NetworkManager::Instance()->Activity()->SessionId().empty());
}

TEST_F(NetworkManagerTest, InterruptTellsEveryQueuedCommandAndLogsOut)
{
    Handshake();
    // 20001 is level 2, so the critical handler gets it. Its last argument gives up the whole
    // queue instead of passing the error on.
    server->PushFault(Fault{FaultKind::Result, 20001, 0});
    NetworkErrorHandler::CriticalHandler.Add([](auto, const NetworkException&, auto, auto interrupt)
                                             { interrupt(); });
    Outcome o;
    std::vector<std::string> events;
    auto first = Started<GateOpen>(o);
    auto second = std::make_shared<UserEntry>();
    second->OnRequestAsObservable<UserEntry>().Subscribe(
        [&](const auto&) { events.push_back("next"); },
        [&](std::exception_ptr) { events.push_back("error"); }, [&] { events.push_back("completed"); });
    // The failing command gets its critical event and no error. The one still waiting behind it
    // sees its stream complete with neither a value nor an error.
    ASSERT_TRUE(RunUntil([&] { return o.critical == 1 && events.size() == 1; }));
    EXPECT_TRUE(o.errors.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"completed"}));
    EXPECT_EQ(NetworkManager::QueueCount(), 0u);
    EXPECT_FALSE(NetworkManager::IsConnection());
    EXPECT_EQ(NetworkManager::BaseApiUrl(), "Http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_TRUE(NetworkManager::Instance()->Activity()->SessionId().empty());
}

TEST_F(NetworkManagerTest, PlayedCommandIsDroppedSilentlyByAnInterrupt)
{
    server->PushFault(Fault{FaultKind::Result, 20001, 0});
    NetworkErrorHandler::CriticalHandler.Add([](auto, const NetworkException&, auto, auto interrupt)
                                             { interrupt(); });
    int succeeded = 0;
    int failed = 0;
    auto gate = std::make_shared<GateOpen>();
    // Play takes callbacks for success and failure only, and an interrupt is neither, so the
    // caller hears nothing.
    gate->Play([&] { ++succeeded; }, [&](const NetworkException&) { ++failed; });
    ASSERT_TRUE(
        RunUntil([&] { return NetworkManager::QueueCount() == 0 && server->Requests().size() == 1; }));
    // Leaves time for a late callback to show up before the counters are checked.
    runner.Step(2);
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(failed, 0);
}

TEST_F(NetworkManagerTest, DisposingBeforeTheRunDetachesTheObserverAndTheCommandStillRuns)
{
    std::vector<std::string> events;
    auto gate = std::make_shared<GateOpen>();
    auto subscription = gate->OnRequestAsObservable<GateOpen>().Subscribe(
        [&](const auto&) { events.push_back("next"); },
        [&](std::exception_ptr) { events.push_back("error"); }, [&] { events.push_back("completed"); });
    subscription.Dispose(); // the engine's streams detach a disposed subscriber at once
    EXPECT_TRUE(events.empty());
    // Waiting for the request as well rules out the idle moment before the command has started.
    ASSERT_TRUE(RunUntil([&] { return server->Requests().size() == 1 && !NetworkManager::IsConnection(); }));
    EXPECT_NE(gate->ResponseData(), nullptr);
    EXPECT_TRUE(events.empty()); // the outcome is dropped
}

TEST_F(NetworkManagerTest, RequestAddressIsLowerCase)
{
    NetworkManager::SetBaseApiUrl("HTTP://127.0.0.1:" + std::to_string(port) + "/");
    class ShoutingGate : public GateOpen
    {
    public:
        // Mixed case in the command name, on top of the upper-case scheme above: the server must
        // still see the lower-case path.
        std::string ApiName() const override { return "Gate/OPEN"; }
    };
    auto command = std::make_shared<ShoutingGate>();
    Outcome o;
    command->SucceededEvent = [&] { ++o.succeeded; };
    command->Start();
    ASSERT_TRUE(RunUntilIdle(o));
    EXPECT_EQ(o.succeeded, 1);
    EXPECT_EQ(server->Requests().at(0).Path, "/gate/open/");
}

TEST_F(NetworkManagerTest, NetworkLogOfACommand)
{
    // Switched on before the handshake. The log is then cleared, so that it holds the login alone.
    SetDebugMode(true);
    Handshake();
    NetworkLog::Clear();
    Outcome o;
    Started<UserLogin>(o);
    ASSERT_TRUE(RunUntilIdle(o));
    const std::string log = NetworkLog::GetLog("user/login");
    const std::string uuid = NetworkManager::SaveData().UUID();
    // rfind with position 0 tests for a prefix without searching the rest of the text.
    EXPECT_EQ(log.rfind("UUID: " + uuid + "\nRequest: {\"api\":", 0), 0u) << log;
    EXPECT_NE(log.find("\"pwd\":\"********\""), std::string::npos);
    // The password, the session id and the initial key must not appear in plain text anywhere; the
    // masks checked here take the place of the first two.
    EXPECT_EQ(log.find(NetworkManager::SaveData().Password()), std::string::npos);
    EXPECT_EQ(log.find(NetworkManager::Instance()->Activity()->SessionId()), std::string::npos);
    EXPECT_EQ(log.find(Testing::InitialKey), std::string::npos);
    // The logged address has the lower-case scheme that is really requested, not the "Http" of the
    // configuration.
    EXPECT_NE(log.find("URL: http://127.0.0.1:" + std::to_string(port) +
                       "/user/login/\nContent-Type: "
                       "application/json\nAccept-Encoding: gzip\nhash: "),
              std::string::npos);
    EXPECT_NE(log.find("sid: ********"), std::string::npos);
    EXPECT_TRUE(log.ends_with(std::string(57, '-') + "\nFinished: QN.Network.NetworkRequest")) << log;
}

// A page of another origin (the browser build) may call the server: the
// preflight is answered with what it asks for, and the answer's own headers
// (the hash the client checks) are readable by the page.
TEST_F(NetworkManagerTest, BrowserPagesMayCallTheServer)
{
    // A plain HTTP client, because the game client sends no preflight.
    httplib::Client client("127.0.0.1", port);
    const auto preflight =
        client.Options("/gate/open/", {{"Origin", "http://127.0.0.1:1"},
                                       {"Access-Control-Request-Method", "POST"},
                                       {"Access-Control-Request-Headers", "content-type,qnfhash"}});
    ASSERT_TRUE(preflight) << httplib::to_string(preflight.error());
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    // The requested header names come back as they were sent, which is what a browser compares.
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "content-type,qnfhash");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);

    // Any answer, a refusal of a body that is no request included.
    const auto answer = client.Post("/gate/open/", "not a request", "application/octet-stream");
    // False when no answer arrived at all. The status does not matter here, only that the headers
    // are present on a refusal too.
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(answer->get_header_value("Access-Control-Expose-Headers"), "*");
}
