/*
 * Runs real transfers against a local asset server and checks them from both ends: the request's
 * body, status, headers, progress and error text, and the server's log of what arrived. A test
 * gives a path a behaviour such as stalling, dropping or redirecting, sends a request, then pumps
 * frames until it is done or calls SendBlocking, which needs no pump. The behaviour has to be in
 * place before the request goes out. Results fall into two kinds: a transfer that broke has a text
 * in Error(), while an HTTP status such as 404 is a finished answer with an empty Error().
 */
#include <fstream>
#include <gmock/gmock.h>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/net/WebRequest.h"
#include "tests/engine/net/NetTestSupport.h"

using Engine::WebRequest;
using NetTest::PumpUntil;
using NetTest::PumpUntilDone;
using ::testing::HasSubstr;

namespace
{

// Gives a test its own folder, a server over that folder and two known files. Member order
// matters: the server is built from the folder's path, so the folder must be declared first, and
// it is then destroyed after the server.
class WebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.Write("hello.txt", "hello world");
        // 200 * 1024 is 204800 bytes, the total that the expected error texts below quote. The
        // copy in memory is what downloaded bodies are compared with, so changing the size means
        // changing those texts too.
        big = NetTest::PatternBytes(200 * 1024);
        folder.Write("big.bin", big);
        server.Start();
    }
    // The path needs its leading slash, because it is appended to the base address as it stands.
    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }

    Engine::Testing::TempFolder folder;
    Tools::AssetServer server{folder.Path()};
    std::string big;
};

TEST_F(WebRequestTest, GetReturnsBodyStatusAndHeadersAsSent)
{
    server.AddHeader("/hello.txt", "X-Mixed-Case", "Value 1");
    auto request = WebRequest::Get(Url("/hello.txt"));
    request->SetRequestHeader("X-Client", "quorl");
    request->Send();
    EXPECT_FALSE(request->IsDone()); // never finished inside Send()
    ASSERT_TRUE(PumpUntilDone(*request));

    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Text(), "hello world");
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.f);
    // The header map keeps the name as the server spelled it, while GetResponseHeader below finds
    // the same entry from an all-lowercase name. Both ways of reading are part of what callers can
    // rely on.
    ASSERT_TRUE(request->ResponseHeaders().contains("X-Mixed-Case"));
    EXPECT_EQ(request->ResponseHeaders().at("X-Mixed-Case"), "Value 1");
    EXPECT_EQ(request->GetResponseHeader("x-mixed-case"), "Value 1");
    EXPECT_EQ(WebRequest::InFlightCount(), 0u);

    // One log entry shows that the request went out once, without a retry. The client's own header
    // is checked here because the response can't show it.
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Method, "GET");
    ASSERT_EQ(log[0].Headers.count("X-Client"), 1u);
    EXPECT_EQ(log[0].Headers.find("X-Client")->second, "quorl");
}

// Runs the same checks for both methods that carry a body. The echo path returns what it was sent,
// so the payload is compared twice: in the server's log for the upload and in Text() for the
// download.
TEST_F(WebRequestTest, PostAndPutSendBodyAndHeaders)
{
    struct Case
    {
        const char* method;
        std::function<std::shared_ptr<WebRequest>(std::string, WebRequest::Bytes)> make;
    };
    const Case cases[] = {
        {"POST", [](std::string u, WebRequest::Bytes b)
         { return WebRequest::Post(u, std::move(b), "application/json"); }},
        {"PUT", [](std::string u, WebRequest::Bytes b)
         { return WebRequest::Put(u, std::move(b), "application/json"); }},
    };
    // Large enough that a 100-continue round trip would show; includes zero bytes.
    std::string payload = NetTest::PatternBytes(2 * 1024 * 1024);
    // A zero byte at index 10 catches code that treats the body as a C string, which would cut the
    // 2 MiB payload to 10 bytes.
    payload[10] = '\0';
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        // The log would otherwise still hold the POST when PUT runs, and the check for exactly one
        // entry would fail.
        server.ClearLog();
        // The payload is converted anew for each case, since the factory moves the bytes into the
        // request and the original is still needed for the comparisons.
        auto request = c.make(Url("/api/echo"), WebRequest::ToBytes(payload));
        request->SetRequestHeader("hash", "abc123");
        request->SetRequestHeader("sid", "first");
        request->SetRequestHeader("SID", "second"); // same name: replaces
        request->Send();
        ASSERT_TRUE(PumpUntilDone(*request));
        EXPECT_EQ(request->Error(), "");
        EXPECT_EQ(request->ResponseCode(), 200);
        EXPECT_EQ(request->GetResponseHeader("X-Echo-Method"), c.method);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 2 MiB, as
        // EXPECT_EQ would.
        EXPECT_TRUE(request->Text() == payload);

        const auto log = server.Requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].Method, c.method);
        EXPECT_TRUE(log[0].Body == payload);
        EXPECT_EQ(log[0].Headers.find("hash")->second, "abc123");
        // Adding the counts of both spellings shows that a single header went out, whichever
        // spelling it kept.
        EXPECT_EQ(log[0].Headers.count("sid") + log[0].Headers.count("SID"), 1u);
        EXPECT_EQ(log[0].Headers.find("Content-Type")->second, "application/json");
    }
}

// The three fields cover the encoding rules: the spaces in "Ball & Hole" become "+", its "&"
// becomes %26 so that it can't end the field, and the three UTF-8 bytes of the last value become
// %E7%90%83. Comparing the whole body also fixes the order of the fields.
TEST_F(WebRequestTest, FormPostEncodesFieldsInOrder)
{
    auto request = WebRequest::PostForm(Url("/form"),
                                        {{"name", "Ball & Hole"}, {"score", "2048"}, {"ja", "\xE7\x90\x83"}});
    request->SendBlocking();
    EXPECT_EQ(request->Error(), "");
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Body, "name=Ball+%26+Hole&score=2048&ja=%E7%90%83");
    EXPECT_EQ(log[0].Headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
}

// Callers tell the two kinds of failure apart by IsHttpError and IsNetworkError, so an error
// status must set the first and leave the second false. The body of the error answer stays
// readable, here with the status number in it. The last request gets its 404 from a file that
// doesn't exist rather than from a set behaviour.
TEST_F(WebRequestTest, ErrorStatusIsAResponseNotATransportError)
{
    for (int status : {404, 500, 503})
    {
        SCOPED_TRACE(status);
        server.Fail("/hello.txt", status);
        auto request = WebRequest::Get(Url("/hello.txt"));
        request->Send();
        ASSERT_TRUE(PumpUntilDone(*request));
        EXPECT_EQ(request->Error(), "");
        EXPECT_EQ(request->ResponseCode(), status);
        EXPECT_TRUE(request->IsHttpError());
        EXPECT_FALSE(request->IsNetworkError());
        EXPECT_THAT(request->Text(), HasSubstr(std::to_string(status)));
    }
    auto missing = WebRequest::Get(Url("/no/such/file"));
    missing->Send();
    ASSERT_TRUE(PumpUntilDone(*missing));
    EXPECT_EQ(missing->ResponseCode(), 404);
}

// The timeout of 0.3 s is far below the pump's limit of 20 s, so a request that ignored it would
// fail the test at the pump. A status of 200 together with an error is possible, which is why
// callers can't judge success by the status alone.
TEST_F(WebRequestTest, StalledAnswerEndsByTimeOut)
{
    server.Stall("/big.bin");
    auto request = WebRequest::Get(Url("/big.bin"));
    request->SetTimeout(0.3f);
    request->Send();
    ASSERT_TRUE(PumpUntilDone(*request));
    EXPECT_THAT(request->Error(), HasSubstr("timed out"));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(request->ResponseCode(), 200); // headers came, then nothing
    EXPECT_LT(request->DownloadProgress(), 1.f);
}

// The test server's stalled answers end when their clients give up, so a run
// that aborts many of them leaves no worker asleep behind it.
TEST_F(WebRequestTest, StalledAnswersEndWhenTheirClientsAbort)
{
    server.Stall("/big.bin");
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 6; ++i)
    {
        requests.push_back(WebRequest::Get(Url("/big.bin")));
        requests.back()->Send();
    }
    // The aborts have to wait until the server holds all six answers. Aborting earlier could leave
    // the count at 0 because a stall had not begun, and the next check would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return server.StalledCount() == 6; }));
    for (auto& request : requests)
        request->Abort();
    // The server notices the closed connections in its own time, so the count is awaited and not
    // read once.
    EXPECT_TRUE(PumpUntil([&] { return server.StalledCount() == 0; }))
        << server.StalledCount() << " still held";
}

// A stalled transfer has no timeout here, so it must stay pending through the frames and end by
// Abort alone. Abort finishes the request within the call: done flag, callback, error text and
// in-flight count are checked right after it, with no poll between.
TEST_F(WebRequestTest, StalledAnswerKeepsFramesRunningUntilAborted)
{
    server.Stall("/big.bin");
    auto request = WebRequest::Get(Url("/big.bin"));
    bool completed = false;
    request->OnCompleted([&](WebRequest& r) { completed = r.IsDone(); });
    request->Send();
    // Waits until the request has reached the server, so that the 20 frames below run against a
    // stalled answer and not against a connection still being made.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/big.bin") == 1; }));
    for (int frame = 0; frame < 20; ++frame)
    {
        WebRequest::PollAll(); // returns at once while the server says nothing
        WebRequest::Wait(5);
    }
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(completed);
    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(completed);
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(WebRequest::InFlightCount(), 0u);
}

// Cuts the connection before the first body byte and again after 5000 bytes. In the first case the
// bound on the body size means it must be empty; in the second a partial body may remain, so
// callers must look at the error before using the body.
TEST_F(WebRequestTest, DroppedConnectionIsATransportError)
{
    for (std::size_t after : {std::size_t{0}, std::size_t{5000}})
    {
        SCOPED_TRACE(after);
        server.Drop("/big.bin", after);
        auto request = WebRequest::Get(Url("/big.bin"));
        request->Send();
        ASSERT_TRUE(PumpUntilDone(*request));
        EXPECT_NE(request->Error(), "");
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_LE(request->Body().size(), after);
        EXPECT_LT(request->DownloadProgress(), 1.f);
    }
}

// Each hostile peer ends the transfer with an error that says what happened,
// with the address, in bounded time and memory; a slow but moving download
// above the minimum rate is never cut.
TEST_F(WebRequestTest, HostilePeersEndAsWhatTheyAre)
{
    // Starting a server and destroying it at the end of the scope yields a port number on which
    // nothing listens any more, which gives the "Connection refused" case.
    int closedPort = 0;
    {
        Tools::AssetServer gone{folder.Path()};
        closedPort = gone.Start();
    }
    server.Stall("/stall.bin");
    server.Drip("/drip.bin", std::chrono::milliseconds(400));
    server.Drop("/closed.bin", 5000);
    // The claimed size of 200 MiB is far over the 1 MiB limit set in the loop, and the endless
    // answer has no end to wait for. Both must be stopped by the limit.
    server.Huge("/huge.bin", 200ull * 1024 * 1024);
    server.Endless("/endless.bin");
    // Pieces of 16 KiB with 15 ms between them come to roughly 1 MB/s, far above the minimum of
    // 1000 bytes/s, so the 204800 bytes get through in 13 pieces.
    server.Slow("/moving.bin", 16 * 1024, std::chrono::milliseconds(15));
    // These paths serve real files, which gives their answers the known length of 204800 bytes
    // that the error texts name. The huge and endless paths get no file, since the server makes up
    // their bodies.
    for (const char* name : {"stall.bin", "drip.bin", "closed.bin", "moving.bin"})
        folder.Write(name, big);
    // One peer with the limits it is met with. A timeout of 0 sets no time limit, as the moving
    // download shows by succeeding with it.
    struct Case
    {
        std::string url;
        float timeout;
        std::size_t minimumRate;
        const char* error; // empty: the transfer succeeds
    };
    const Case cases[] = {
        {Url("/stall.bin"), 0.3f, 0, "Transfer timed out after 0.3 s with 0 of 204800 bytes from "},
        {Url("/drip.bin"), 0.f, 1000, "Too slow: under 1000 bytes/s for 1 s, after "},
        {Url("/closed.bin"), 0.f, 0, "Connection closed by the server after 5000 of 204800 bytes from "},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", 0.f, 0, "Connection refused by "},
        {Url("/huge.bin"), 0.f, 0, "is larger than the limit of 1048576 bytes"},
        {Url("/endless.bin"), 0.f, 0, "is larger than the limit of 1048576 bytes"},
        {Url("/moving.bin"), 0.f, 1000, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url);
        request->SetTimeout(c.timeout);
        // The second argument is the length in seconds over which the rate is judged, and it
        // returns in the expected text as "for 1 s".
        request->SetMinimumRate(c.minimumRate, 1.f);
        request->SetMaxBodySize(1024 * 1024);
        request->Send();
        ASSERT_TRUE(PumpUntilDone(*request));
        if (*c.error == '\0')
        {
            EXPECT_EQ(request->Error(), "");
            EXPECT_EQ(request->Text(), big);
            continue;
        }
        EXPECT_THAT(request->Error(), HasSubstr(c.error));
        EXPECT_THAT(request->Error(), HasSubstr(c.url));
        // The bound holds for each failing case, so even the endless answer can't make the request
        // keep more than 1 MiB.
        EXPECT_LE(request->Body().size(), 1024u * 1024u);
    }
}

// The answer is slowed so that several frames see it partly loaded; at full speed it might go from
// 0 to 1 between two samples, and the check for a value in between would fail.
TEST_F(WebRequestTest, ProgressRisesToOne)
{
    server.Slow("/big.bin", 16 * 1024, std::chrono::milliseconds(15));
    auto request = WebRequest::Get(Url("/big.bin"));
    request->Send();
    std::vector<float> seen;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // PumpUntil calls this before each poll, so the samples start ahead of the first poll
            // and end with the one taken in the call that finds the request done.
            seen.push_back(request->DownloadProgress());
            return request->IsDone();
        }));
    EXPECT_EQ(request->Error(), "");
    EXPECT_TRUE(request->Text() == big);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.f && p < 1.f; }));
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.f);
}

TEST_F(WebRequestTest, BodyPastTheLimitFailsWithAnErrorText)
{
    auto request = WebRequest::Get(Url("/big.bin"));
    request->SetMaxBodySize(64 * 1024);
    request->Send();
    ASSERT_TRUE(PumpUntilDone(*request));
    EXPECT_THAT(request->Error(), HasSubstr("larger than the limit of 65536 bytes"));
    EXPECT_LE(request->Body().size(), 64u * 1024u);

    // A limit equal to the body size must let the body through: 204800 bytes pass with a limit of
    // 204800. The limit is thus the largest size allowed, not the first one refused.
    auto exact = WebRequest::Get(Url("/big.bin"));
    exact->SetMaxBodySize(big.size());
    exact->Send();
    ASSERT_TRUE(PumpUntilDone(*exact));
    EXPECT_EQ(exact->Error(), "");
    EXPECT_EQ(exact->Body().size(), big.size());
}

// One value of 61440 bytes plus 200 small headers would show a fixed buffer or a cap on the header
// count. X-Many-199 is the one added last, so finding it shows that the tail was not cut off.
TEST_F(WebRequestTest, LargeResponseHeadersArriveWhole)
{
    const std::string longValue = NetTest::PatternBytes(60 * 1024);
    server.AddHeader("/hello.txt", "X-Long", longValue);
    for (int i = 0; i < 200; ++i)
        server.AddHeader("/hello.txt", "X-Many-" + std::to_string(i), std::to_string(i));
    auto request = WebRequest::Get(Url("/hello.txt"));
    request->Send();
    ASSERT_TRUE(PumpUntilDone(*request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->GetResponseHeader("X-Long"), longValue);
    EXPECT_EQ(request->GetResponseHeader("X-Many-199"), "199");
}

// Odd indexes fetch the slowed big file and even ones the small file, so quick and slow transfers
// overlap. The in-flight count is read before the first poll and must already be 8, so Send counts
// a request at once. At the end the even ones hold the 11 bytes of "hello world".
TEST_F(WebRequestTest, ManyRequestsRunSideBySide)
{
    server.Slow("/big.bin", 64 * 1024, std::chrono::milliseconds(5));
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 8; ++i)
    {
        requests.push_back(WebRequest::Get(Url(i % 2 ? "/big.bin" : "/hello.txt")));
        requests.back()->Send();
    }
    EXPECT_EQ(WebRequest::InFlightCount(), 8u);
    ASSERT_TRUE(PumpUntil(
        [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsDone(); }); }));
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(requests[i]->Error(), "");
        EXPECT_EQ(requests[i]->Body().size(), i % 2 ? big.size() : 11u);
    }
}

// SendBlocking must leave the request in the same state as Send with a pump would: done, with
// status, text and headers filled in. The server answers the POST with the body and content type
// it received. The second half shows that the timeout also ends a blocking call, which has no
// frame loop around it that could give up.
TEST_F(WebRequestTest, BlockingFormFillsTheSameResult)
{
    auto request = WebRequest::Post(Url("/issues.json"), std::string_view("{\"a\":1}"), "application/json");
    request->SetRequestHeader("X-Key", "k");
    request->SendBlocking();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Text(), "{\"a\":1}");
    EXPECT_EQ(request->GetResponseHeader("content-type"), "application/json");

    auto timedOut = WebRequest::Get(Url("/big.bin"));
    server.Stall("/big.bin");
    timedOut->SetTimeout(0.2f);
    timedOut->SendBlocking();
    EXPECT_THAT(timedOut->Error(), HasSubstr("timed out"));
}

// A file address goes through the same calls as a network one, both pumped and blocking. An absent
// file ends as an error that names it, with an empty body.
TEST_F(WebRequestTest, FileAddressesReadLocalFiles)
{
    auto request = WebRequest::Get("file://" + (folder.Path() / "big.bin").string());
    request->Send();
    ASSERT_TRUE(PumpUntilDone(*request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_TRUE(request->Text() == big);
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.f);

    auto shipped = WebRequest::Get(std::string("file://") + QUORL_TEST_DATA_DIR + "/net/hello.txt");
    shipped->SendBlocking();
    EXPECT_EQ(shipped->Text(), "Hello from the asset server.\n");

    auto missing = WebRequest::Get("file://" + (folder.Path() / "absent.bin").string());
    missing->Send();
    ASSERT_TRUE(PumpUntilDone(*missing));
    EXPECT_THAT(missing->Error(), HasSubstr("absent.bin"));
    EXPECT_TRUE(missing->Body().empty());
}

// Local files are read without libcurl (which is loaded only for the first
// network transfer), answered on the next poll like any transfer, and fail
// as curl's file transfers did.
TEST_F(WebRequestTest, LocalFilesFailLikeTransfersAndNeedNoLibcurl)
{
    // On Linux /proc/self/maps lists the libraries mapped into this process, so finding the name
    // there tells whether libcurl has been loaded.
    auto curlMapped = []
    {
        std::ifstream maps("/proc/self/maps");
        return std::string(std::istreambuf_iterator<char>(maps), {}).find("libcurl") != std::string::npos;
    };
    // Taken before the first request because an earlier test in the same process may have loaded
    // libcurl already. It would then still be mapped, so the check at the end is made only when
    // this is false.
    const bool curlBefore = curlMapped();

    struct Case
    {
        std::string File;
        std::size_t Limit;
        bool Abort;
        std::string Error; // empty: the body arrives
    };
    const auto dir = folder.Path().string();
    // In order: 11 bytes fit into 1024, 204800 bytes do not, a directory can't be read as a file,
    // and an abort comes between Send and the first poll.
    for (const Case& c : {Case{dir + "/hello.txt", 1024, false, ""},
                          Case{dir + "/big.bin", 1024, false, "is larger than the limit of 1024 bytes"},
                          Case{dir, 1024, false, "Couldn't open file " + dir},
                          Case{dir + "/hello.txt", 1024, true, "Request aborted"}})
    {
        SCOPED_TRACE(c.File);
        auto request = WebRequest::Get(WebRequest::FileUrl(c.File));
        request->SetMaxBodySize(c.Limit);
        bool completed = false;
        request->OnCompleted([&](WebRequest&) { completed = true; });
        request->Send();
        EXPECT_FALSE(completed) << "answered on the next poll, not inside Send";
        if (c.Abort)
            request->Abort();
        ASSERT_TRUE(PumpUntilDone(*request));
        EXPECT_TRUE(completed);
        // A local file has no HTTP status, so the code is 0 on success as well and can't be used
        // to tell whether the read worked.
        EXPECT_EQ(request->ResponseCode(), 0);
        if (c.Error.empty())
        {
            EXPECT_EQ(request->Error(), "");
            EXPECT_EQ(request->Text(), "hello world");
        }
        else
        {
            EXPECT_THAT(request->Error(), HasSubstr(c.Error));
            // A failed local read leaves nothing behind, even when the file was over the limit.
            // The network tests promise less: there a partial body up to the limit may remain.
            EXPECT_TRUE(request->Body().empty());
        }
    }
    if (!curlBefore)
    {
        EXPECT_FALSE(curlMapped()) << "no network transfer ran, so libcurl stays unloaded";
    }
}

// Two schemes that are not served and one port without a listener must all end through the normal
// completion path, with the address in the error and no status. Nothing is thrown from Get or
// Send.
TEST_F(WebRequestTest, OtherSchemesAndUnreachableHostsFailClearly)
{
    for (const std::string url :
         {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "http://127.0.0.1:1/nothing-listens"})
    {
        SCOPED_TRACE(url);
        auto request = WebRequest::Get(url);
        request->Send();
        ASSERT_TRUE(PumpUntilDone(*request));
        EXPECT_THAT(request->Error(), HasSubstr(url));
        EXPECT_EQ(request->ResponseCode(), 0);
    }
}

// The first redirect gives a bare path, which is resolved against the server that sent it. The
// second points to a local file; although file addresses work when asked for directly, a server
// must not be able to send a request there.
TEST_F(WebRequestTest, RedirectsAreFollowedButNeverToLocalFiles)
{
    server.SetBehaviour("/moved", {.What = Tools::AssetServer::Behaviour::Kind::Status,
                                   .StatusCode = 302,
                                   .ExtraHeaders = {{"Location", "/hello.txt"}}});
    server.SetBehaviour("/to-file", {.What = Tools::AssetServer::Behaviour::Kind::Status,
                                     .StatusCode = 302,
                                     .ExtraHeaders = {{"Location", "file:///etc/hostname"}}});
    auto moved = WebRequest::Get(Url("/moved"));
    moved->SendBlocking();
    EXPECT_EQ(moved->ResponseCode(), 200);
    EXPECT_EQ(moved->Text(), "hello world");

    auto toFile = WebRequest::Get(Url("/to-file"));
    toFile->SendBlocking();
    EXPECT_NE(toFile->Error(), "");
}

TEST_F(WebRequestTest, KeysAndBodiesKeepToTheirOriginAndAreNeverDroppedByARedirect)
{
    // A second server on another port is another origin.
    Engine::Testing::TempFolder otherFolder;
    // The text differs from the home server's "hello world", so the body alone tells which server
    // answered.
    otherFolder.Write("hello.txt", "elsewhere");
    Tools::AssetServer other{otherFolder.Path()};
    other.Start();
    using Kind = Tools::AssetServer::Behaviour::Kind;
    auto redirect = [&](const std::string& path, int status, const std::string& location)
    {
        server.SetBehaviour(
            path, {.What = Kind::Status, .StatusCode = status, .ExtraHeaders = {{"Location", location}}});
    };
    // Redirects to the other server need a full address, while a bare path stays at home. The 307
    // and 308 ones lead to the echo path because these statuses keep the method and body, and the
    // echo makes the repeated body visible.
    redirect("/away", 302, other.BaseUrl() + "/hello.txt");
    redirect("/away-308", 308, other.BaseUrl() + "/api/echo");
    redirect("/here-302", 302, "/hello.txt");
    redirect("/here-303", 303, "/hello.txt");
    redirect("/here-307", 307, "/api/echo");

    enum class Send
    {
        Get,
        GetWithKey,
        Put,
        Post
    };
    // One request and its redirect. When an error is expected the answer is not compared, and
    // reachesOther says whether the second server may see a request at all.
    struct Case
    {
        const char* label;
        Send send;
        const char* path;
        const char* error; // empty: succeeds
        const char* answer;
        bool reachesOther;
    };
    const Case cases[] = {
        {"plain GET follows anywhere", Send::Get, "/away", "", "elsewhere", true},
        {"GET with a key stays home", Send::GetWithKey, "/away",
         "with a credential does not follow a redirect to another origin", "", false},
        {"GET with a key follows at home", Send::GetWithKey, "/here-302", "", "hello world", false},
        {"POST with a body stays home", Send::Post, "/away-308",
         "with a body does not follow a redirect to another origin", "", false},
        {"PUT turned into GET by 302", Send::Put, "/here-302", "the redirect would drop the request body", "",
         false},
        {"PUT turned into GET by 303", Send::Put, "/here-303", "the redirect would drop the request body", "",
         false},
        {"PUT sent again by 307", Send::Put, "/here-307", "", "the body", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        server.ClearLog();
        other.ClearLog();
        std::shared_ptr<WebRequest> request;
        switch (c.send)
        {
        case Send::Get:
        case Send::GetWithKey:
            request = WebRequest::Get(Url(c.path));
            break;
        case Send::Put:
            request = WebRequest::Put(Url(c.path), WebRequest::ToBytes("the body"), "text/plain");
            break;
        case Send::Post:
            request = WebRequest::Post(Url(c.path), WebRequest::ToBytes("the body"), "text/plain");
            break;
        }
        // The key goes in through SetCredentialHeader and not SetRequestHeader; that marks the
        // request as carrying a credential, which the refusal text names.
        if (c.send == Send::GetWithKey)
            request->SetCredentialHeader("X-Api-Key", "secret-key");
        request->Send();
        ASSERT_TRUE(PumpUntilDone(*request));
        if (*c.error == '\0')
        {
            EXPECT_EQ(request->Error(), "");
            EXPECT_EQ(request->ResponseCode(), 200);
            EXPECT_EQ(request->Text(), c.answer);
        }
        else
        {
            EXPECT_THAT(request->Error(), HasSubstr(c.error));
            // The error names the address the caller asked for, not the target of the redirect.
            EXPECT_THAT(request->Error(), HasSubstr(Url(c.path)));
            EXPECT_FALSE(request->IsHttpError());
        }
        // Checked for failures too: a refused redirect must not have contacted the other server
        // first and reported the error afterwards.
        EXPECT_EQ(other.Requests().empty(), !c.reachesOther);
        for (const auto& seen : other.Requests())
            EXPECT_EQ(seen.Headers.count("X-Api-Key"), 0u);
        // The home server saw the first request only, unless the redirect was followed.
        const auto home = server.Requests();
        ASSERT_FALSE(home.empty());
        // With 307 the home server logs two requests, first /here-307 and then the echo path, and
        // the second must again be a PUT with its full body.
        if (c.send == Send::Put && *c.error == '\0')
        {
            ASSERT_EQ(home.size(), 2u);
            EXPECT_EQ(home[1].Method, "PUT");
            EXPECT_EQ(home[1].Body, "the body");
        }
        else if (*c.error != '\0')
        {
            // A single entry shows that the redirect was refused before a second request was sent,
            // so a PUT is not replayed as a GET without its body.
            EXPECT_EQ(home.size(), 1u);
        }
    }
}

// The callback counts its calls, starts another request and then throws, all while the first
// request is being completed. The pump must survive the exception, and the second request must
// finish although it was added during a poll. The count is read after the polls for the second
// request, so a repeated call would show.
TEST_F(WebRequestTest, CompletionCallbackRunsOnceAndMaySendMore)
{
    int calls = 0;
    std::shared_ptr<WebRequest> second;
    auto first = WebRequest::Get(Url("/hello.txt"));
    first->OnCompleted(
        [&](WebRequest&)
        {
            ++calls;
            second = WebRequest::Get(Url("/hello.txt"));
            second->Send();
            throw std::runtime_error("a failing callback is logged, not propagated");
        });
    first->Send();
    ASSERT_TRUE(PumpUntilDone(*first));
    ASSERT_TRUE(second);
    ASSERT_TRUE(PumpUntilDone(*second));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second->Text(), "hello world");
    // A request is good for one transfer; sending it again throws, and a retry needs a new object.
    EXPECT_THROW(first->Send(), std::logic_error);
}

} // namespace
