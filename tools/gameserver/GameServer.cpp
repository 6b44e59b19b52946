/*
 * Answers three signed and encrypted POST calls over HTTP and can spoil its answers on request.
 * Handle takes at most one queued fault per call, picks the key, checks the signature, decodes and
 * logs the body, and then replies through Answer, which encrypts, compresses and signs. Sessions,
 * accounts, faults and the request log are shared by the HTTP handlers and the owner's methods
 * under one mutex. Start binds on the caller's thread and listens on another; Stop wakes delayed
 * answers before it joins that thread.
 */
#include "tools/gameserver/GameServer.h"

#include <chrono>
#include <random>
#include <stdexcept>

#include <httplib.h>
#include <openssl/rand.h>

#include "engine/json/JsonUtility.h"
#include "qn/network/WireCipher.h"
#include "qn/network/WirePrimitives.h"
#include "tools/common/BrowserAccess.h"

namespace QN::Tools
{

namespace Wire = QN::Network::Wire;
using Json = Engine::OrderedJson;
using QN::Network::Bytes;

namespace
{
// Result numbers of the server's own refusals.
constexpr int BadSignature = 20001;
constexpr int BadBody = 20002;
constexpr int SessionRequired = 20003;
// 80001 / 10000 is 8, the group of results that is answered under the initial key: with an unknown
// sid there is no session key to use.
constexpr int UnknownSession = 80001;
constexpr int AccountNotFound = 90001;

// Maps each random byte onto one of 62 letters and digits; sizeof also counts the closing zero,
// hence the minus 1. A byte of 65 gives 65 % 62 = 3, which is 'D'.
std::string RandomText(std::size_t length)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<unsigned char> bytes(length);
    // RAND_bytes returns 1 on success. Without the throw, a failure would hand out a predictable
    // text as a session key.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("random generator failed");
    std::string out;
    for (unsigned char b : bytes)
        out += Alphabet[b % (sizeof Alphabet - 1)];
    return out;
}

std::int64_t NowMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

// Splits at the first colon: "delay:3000" becomes the name "delay" and the argument "3000".
// Without a colon the whole text is the name and the argument is empty.
std::optional<Fault> ParseFault(const std::string& text)
{
    const auto colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const std::string arg = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    auto number = [&]() -> std::optional<int>
    {
        try
        {
            std::size_t used = 0;
            const int v = std::stoi(arg, &used);
            // stoi stops at the first character it can't use, so "10x" would pass as 10 without
            // this check. An empty or too large number throws and ends as none too.
            return used == arg.size() ? std::optional<int>(v) : std::nullopt;
        }
        catch (const std::exception&)
        {
            return std::nullopt;
        }
    };
    if (name == "result")
    {
        if (auto n = number())
            return Fault{FaultKind::Result, *n, 0};
        return std::nullopt;
    }
    if (name == "delay")
    {
        if (auto n = number())
            return Fault{FaultKind::Delay, 0, *n};
        return std::nullopt;
    }
    if (name == "deep")
    {
        // Answer turns the depth into an unsigned size, where a negative number would become
        // enormous.
        if (auto n = number(); n && *n > 0)
            return Fault{FaultKind::Deep, 0, 0, *n};
        return std::nullopt;
    }
    static const std::map<std::string, FaultKind> plain = {
        {"missing-hash", FaultKind::MissingHash}, {"wrong-hash", FaultKind::WrongHash},
        {"upper-hash", FaultKind::UpperCaseHash}, {"missing-result", FaultKind::MissingResult},
        {"not-gzip", FaultKind::NotGzip},         {"gzip-not-base64", FaultKind::GzipNotBase64},
        {"oversize", FaultKind::Oversize},        {"drop", FaultKind::Drop},
    };
    // These names take no argument, so "drop:5" is refused.
    if (auto it = plain.find(name); it != plain.end() && arg.empty())
        return Fault{it->second, 0, 0};
    return std::nullopt;
}

struct GameServer::Impl
{
    std::string initialKey;
    httplib::Server server;

    // Guards the members below it. initialKey is set once in the constructor and is read without
    // the lock.
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    // First in, first out: each game call takes one from the front, whatever its path.
    std::deque<Fault> faults;
    std::vector<RecordedRequest> requests;
    std::map<std::string, std::string> sessions; // sid -> shared key
    std::map<std::string, std::string> accounts; // uid -> pwd
    // Counted up under the mutex, so no two accounts share a uid; the first one gets "100000".
    std::uint64_t nextUid = 100000;

    explicit Impl(std::string key)
        : initialKey(std::move(key))
    {
    }

    // Reads and removes under one lock, so two requests at the same time can't get the same fault.
    std::optional<Fault> TakeFault()
    {
        std::lock_guard lock(mutex);
        if (faults.empty())
            return std::nullopt;
        Fault f = faults.front();
        faults.pop_front();
        return f;
    }

    // Encodes a response body under `key` and writes it with its headers.
    void Answer(httplib::Response& res, int result, const Json& body, const std::string& key,
                const std::optional<Fault>& fault)
    {
        Bytes wire;
        std::string json = body.dump();
        if (fault && fault->Kind == FaultKind::Deep)
        {
            // Written as text: the server itself never holds the deep tree.
            const auto depth = static_cast<std::size_t>(fault->Depth);
            // With depth 2, {"timestamp":5} becomes {"x":[[]],"timestamp":5}: substr(1) drops the
            // old opening brace. An empty object has just two characters and needs only the
            // closing brace.
            json = R"({"x":)" + std::string(depth, '[') + std::string(depth, ']') +
                   (json.size() > 2 ? "," + json.substr(1) : std::string("}"));
        }
        // The normal form is encrypted text inside gzip, and each branch here breaks one layer of
        // it. The oversize body is one repeated letter, so it stays small on the wire and passes
        // the limit only when inflated.
        if (fault && fault->Kind == FaultKind::NotGzip)
            wire = QN::Network::ToBytes(Wire::EncryptBody(QN::Network::ToBytes(json), key));
        else if (fault && fault->Kind == FaultKind::GzipNotBase64)
            wire = Wire::GzipCompress(QN::Network::ToBytes("this text is not Base64: {\"timestamp\":0}"));
        else if (fault && fault->Kind == FaultKind::Oversize)
            wire = Wire::GzipCompress(Bytes(Wire::DefaultMaxDecompressedSize + 4096, 'A'));
        else
            wire =
                Wire::GzipCompress(QN::Network::ToBytes(Wire::EncryptBody(QN::Network::ToBytes(json), key)));

        // Signed after the body faults are applied, over the exact bytes sent. A spoiled body thus
        // still has a matching signature, and the client gets past that check to the failure under
        // test.
        std::string hash = Wire::HmacSha256Hex(key, wire);
        // A well-formed signature under the right key, so only the comparison can fail.
        if (fault && fault->Kind == FaultKind::WrongHash)
            hash = Wire::HmacSha256Hex(key, QN::Network::ToBytes("other bytes"));
        if (fault && fault->Kind == FaultKind::UpperCaseHash)
            for (char& c : hash)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!(fault && fault->Kind == FaultKind::MissingHash))
            res.set_header("QNFHASH", hash);
        if (!(fault && fault->Kind == FaultKind::MissingResult))
            res.set_header("QNF_RESULT", std::to_string(result));
        // Refusals are sent with HTTP 200 as well; the outcome travels in the QNF_RESULT header.
        res.status = 200;

        // The content provider runs after this method has returned, so the lambda shares ownership
        // of the bytes.
        auto payload = std::make_shared<std::string>(wire.begin(), wire.end());
        if (fault && fault->Kind == FaultKind::Drop)
        {
            // Headers and half the body, then the connection is closed.
            res.set_content_provider(payload->size(), "application/octet-stream",
                                     [payload](std::size_t offset, std::size_t, httplib::DataSink& sink)
                                     {
                                         // A payload of 101 bytes announces 101 and sends 50, so
                                         // the client sees a body cut short.
                                         if (offset == 0 && payload->size() > 1)
                                             sink.write(payload->data(), payload->size() / 2);
                                         // Returning false makes httplib give up the response and
                                         // close the connection.
                                         return false;
                                     });
            return;
        }
        res.set_content(*payload, "application/octet-stream");
    }

    static Json Message(std::int64_t timestamp, const std::string& message, Json data = Json::object())
    {
        return Json{{"timestamp", timestamp}, {"message", message}, {"data", std::move(data)}};
    }

    // Runs every game call. The fault is taken before any check, so a request that is refused uses
    // one up as well.
    void Handle(const std::string& api, const httplib::Request& req, httplib::Response& res)
    {
        RecordedRequest record;
        record.Path = req.path;
        for (const auto& [name, value] : req.headers)
            record.Headers.emplace_back(name, value);
        record.Body.assign(req.body.begin(), req.body.end());

        const std::optional<Fault> fault = TakeFault();
        if (fault && fault->Kind == FaultKind::Delay)
        {
            std::unique_lock lock(mutex);
            // Waits on the condition variable instead of sleeping, so Stop can cut the delay
            // short, and the mutex is free for other requests meanwhile. The request then goes on
            // as usual, since Answer does nothing special for a delay.
            stopped.wait_for(lock, std::chrono::milliseconds(fault->DelayMs), [this] { return stopping; });
        }

        // The key this request is under: its session's, or the initial one.
        std::string key = initialKey;
        const std::string sid = req.get_header_value("sid");
        bool hasSession = false;
        {
            std::lock_guard lock(mutex);
            if (!sid.empty())
            {
                auto it = sessions.find(sid);
                if (it == sessions.end())
                {
                    // Pushed directly because Remember would lock the mutex that is already held
                    // here. Answer takes no lock, so it can be called inside this block.
                    requests.push_back(std::move(record));
                    Answer(res, UnknownSession, Message(NowMillis(), "session is unknown or expired"),
                           initialKey, std::nullopt);
                    return;
                }
                // Copied, so the key can be used after the lock is released.
                key = it->second;
                hasSession = true;
            }
        }

        const std::int64_t now = NowMillis();
        // The signature covers the body as received, still compressed and encrypted, so nothing is
        // unpacked before it matches. A missing hash header reads as empty text and fails.
        if (!Wire::ConstantTimeEquals(req.get_header_value("hash"), Wire::HmacSha256Hex(key, record.Body)))
        {
            Remember(std::move(record));
            Answer(res, BadSignature, Message(now, "request signature does not match"), key, fault);
            return;
        }
        Json request;
        try
        {
            // Undoes the layers in the reverse order of Answer: first gzip, then the encryption.
            const Bytes plain =
                Wire::DecryptBody(QN::Network::ToText(Wire::GzipDecompress(record.Body)), key);
            std::string text(plain.begin(), plain.end());
            // Zero bytes at the end are not JSON and would make the parse fail, so they are cut
            // off first.
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            request = Engine::JsonUtility::Parse(text);
            record.Json = request;
        }
        catch (const std::exception& e)
        {
            Remember(std::move(record));
            // A failure to inflate, decrypt or parse ends here. The signature has matched by now,
            // so the client holds this key and can read the refusal.
            Answer(res, BadBody, Message(now, std::string("request body could not be read: ") + e.what()),
                   key, fault);
            return;
        }
        // Logged before the answer goes out, so a test that has received its reply finds the
        // request in Requests(). The record is moved from and must not be used below.
        Remember(std::move(record));

        if (fault && fault->Kind == FaultKind::Result)
        {
            // 80001 / 10000 is 8 and selects the initial key; 10001 / 10000 is 1 and keeps the key
            // of the request. The fault is spent at this point, so Answer gets none.
            const std::string answerKey = fault->Result / 10000 == 8 ? initialKey : key;
            Answer(res, fault->Result,
                   Message(now, "injected error " + std::to_string(fault->Result),
                           Json{{"url_update", "https://example.invalid/update"}}),
                   answerKey, std::nullopt);
            return;
        }

        if (api == "gate/open")
        {
            const std::string newSid = RandomText(32);
            const std::string newKey = RandomText(48);
            {
                std::lock_guard lock(mutex);
                // Stored before the answer is sent, so the client's next call finds its session.
                sessions[newSid] = newKey;
            }
            // Goes out under the key of the request, because the client learns the new one only
            // from this body. The addresses repeat the Host header, so they match the name and
            // port by which the client reached the server.
            Answer(res, 0,
                   Message(now, "",
                           Json{{"sessionid", newSid},
                                {"shared_key", newKey},
                                {"ep_api", "http://" + req.get_header_value("Host") + "/"},
                                {"ep_res", "http://" + req.get_header_value("Host") + "/res/"},
                                {"ep_webview", "http://" + req.get_header_value("Host") + "/web/"},
                                {"res_ver", "1"},
                                {"manifest_ver", "1"}}),
                   key, fault);
            return;
        }
        // gate/open has returned above; the two calls left need the sid of a known session.
        if (!hasSession)
        {
            Answer(res, SessionRequired, Message(now, "a session is required: call gate/open first"), key,
                   fault);
            return;
        }
        if (api == "user/entry")
        {
            std::string uid;
            const std::string pwd = RandomText(16);
            {
                // The uid is taken and the account stored under one lock, so a login can't see one
                // without the other.
                std::lock_guard lock(mutex);
                uid = std::to_string(nextUid++);
                accounts[uid] = pwd;
            }
            Answer(res, 0, Message(now, "", Json{{"uid", uid}, {"pwd", pwd}}), key, fault);
            return;
        }
        // user/login
        const Json& user = request.contains("user") ? request["user"] : Json::object();
        // The types are checked first because get would throw on, say, a numeric uid. A missing or
        // mistyped field becomes empty text, and no account has an empty uid, so it ends as
        // account not found.
        const std::string uid = user.is_object() && user.contains("uid") && user["uid"].is_string()
                                    ? user["uid"].get<std::string>()
                                    : std::string();
        const std::string pwd = user.is_object() && user.contains("pwd") && user["pwd"].is_string()
                                    ? user["pwd"].get<std::string>()
                                    : std::string();
        bool known = false;
        {
            std::lock_guard lock(mutex);
            auto it = accounts.find(uid);
            // The password is compared only when the uid exists. An unknown uid and a wrong
            // password get the same answer.
            known = it != accounts.end() && Wire::ConstantTimeEquals(it->second, pwd);
        }
        if (!known)
        {
            Answer(res, AccountNotFound, Message(now, "account not found"), key, fault);
            return;
        }
        // A login changes nothing on the server: success is just result 0 with empty data.
        Answer(res, 0, Message(now, ""), key, fault);
    }

    // Takes the mutex itself, so the caller must not hold it.
    void Remember(RecordedRequest record)
    {
        std::lock_guard lock(mutex);
        requests.push_back(std::move(record));
    }

    void Routes()
    {
        // Sends small answers at once instead of holding them back to fill a packet.
        server.set_tcp_nodelay(true);
        AllowBrowserPages(server);
        // Idle kept-alive connections hold Stop() until they time out.
        server.set_keep_alive_timeout(1);
        for (const char* api : {"gate/open", "user/entry", "user/login"})
        {
            const std::string name = api;
            // The pattern accepts one trailing slash, so "/gate/open" and "/gate/open/" both
            // match. The lambda keeps its own copy of the name, as it outlives this loop.
            server.Post("/" + name + "/?", [this, name](const httplib::Request& req, httplib::Response& res)
                        { Handle(name, req, res); });
        }
        // The control routes take plain text and bypass Handle, so they use up no fault and don't
        // appear in the request log.
        server.Post("/control/fault",
                    [this](const httplib::Request& req, httplib::Response& res)
                    {
                        auto fault = ParseFault(req.body);
                        if (!fault)
                        {
                            res.status = 400;
                            res.set_content(
                                "unknown fault \"" + req.body +
                                    "\"; use result:N, delay:MS, missing-hash, wrong-hash, upper-hash, "
                                    "missing-result, not-gzip, gzip-not-base64, oversize or drop\n",
                                "text/plain");
                            return;
                        }
                        std::lock_guard lock(mutex);
                        faults.push_back(*fault);
                        res.set_content("queued\n", "text/plain");
                    });
        server.Post("/control/clear",
                    [this](const httplib::Request&, httplib::Response& res)
                    {
                        std::lock_guard lock(mutex);
                        faults.clear();
                        res.set_content("cleared\n", "text/plain");
                    });
    }
};

GameServer::GameServer(std::string initialSharedKey)
{
    try
    {
        // Called only for its exception: an unusable key fails at construction and not at the
        // first request. It has to run before the key is moved into Impl.
        Wire::AesKeyOf(initialSharedKey);
    }
    catch (const std::exception& e)
    {
        throw std::invalid_argument(std::string("initial shared key refused: ") + e.what());
    }
    impl = std::make_unique<Impl>(std::move(initialSharedKey));
    impl->Routes();
}

GameServer::~GameServer()
{
    // A std::thread destroyed while still joinable ends the program, so the destructor stops and
    // joins it.
    Stop();
}

int GameServer::Start(const std::string& host, int wantedPort)
{
    // Both ways of binding report failure as -1, so one check covers them.
    port = wantedPort == 0 ? impl->server.bind_to_any_port(host)
                           : (impl->server.bind_to_port(host, wantedPort) ? wantedPort : -1);
    if (port <= 0)
        throw std::runtime_error("game server could not bind to " + host + ":" + std::to_string(wantedPort));
    // The port is already bound here, so a failure has been thrown to the caller and only the
    // accept loop runs on the new thread.
    thread = std::thread([this] { impl->server.listen_after_bind(); });
    // Waits for the loop to run, so a Stop right after Start meets a running server.
    while (!impl->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

void GameServer::Stop()
{
    if (!impl)
        return;
    {
        std::lock_guard lock(impl->mutex);
        // Set under the mutex: otherwise a delayed handler could test the flag, miss the
        // notification and sleep out its full delay.
        impl->stopping = true;
    }
    impl->stopped.notify_all();
    // Follows the wake-up, because the join below waits for handlers that are still running.
    impl->server.stop();
    // False when Start was not called or failed, or after an earlier Stop, so Stop can be
    // repeated.
    if (thread.joinable())
        thread.join();
}

void GameServer::PushFault(Fault fault)
{
    std::lock_guard lock(impl->mutex);
    // Joins the end of the queue. It can be called before Start, so the very first request can
    // meet a fault.
    impl->faults.push_back(fault);
}

void GameServer::ClearFaults()
{
    std::lock_guard lock(impl->mutex);
    // Drops waiting faults only; one that a request has already taken still applies.
    impl->faults.clear();
}

std::vector<RecordedRequest> GameServer::Requests() const
{
    std::lock_guard lock(impl->mutex);
    // Returns a copy made under the lock, so the caller can read it while new requests are being
    // logged.
    return impl->requests;
}

void GameServer::ClearRequests()
{
    std::lock_guard lock(impl->mutex);
    // Empties the log alone; sessions, accounts and queued faults stay.
    impl->requests.clear();
}

std::size_t GameServer::AccountCount() const
{
    std::lock_guard lock(impl->mutex);
    return impl->accounts.size();
}

} // namespace QN::Tools
