#include "tools/assetserver/AssetServer.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <httplib.h>

#include "tools/common/BrowserAccess.h"

namespace Tools
{

namespace fs = std::filesystem;

// State shared by the caller's thread and the HTTP workers. The mutex guards behaviours and log;
// the two atomics are used without it.
struct AssetServer::Impl
{
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping = false;
    mutable std::mutex mutex;
    std::map<std::string, Behaviour> behaviours;
    std::vector<LoggedRequest> log;

    // Number of workers held inside a stalled answer at this moment.
    std::atomic<std::size_t> stalled = 0;

    // Sleeps in short steps so that Stop() never waits long for a stalled
    // answer; `gone` (checked at each step) ends the sleep early too.
    bool SleepUnlessStopping(std::chrono::milliseconds total, const std::function<bool()>& gone = {})
    {
        // Returns true only when the full time has passed, false when stopping or gone ended it. A
        // 12 ms pause sleeps about 5, 5 and 2 ms, with both conditions checked in between.
        const auto end = std::chrono::steady_clock::now() + total;
        while (!stopping && !(gone && gone()))
        {
            const auto now = std::chrono::steady_clock::now();
            if (now >= end)
                return true;
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(5)));
        }
        return false;
    }
};

namespace
{

// The comparison is case-sensitive, so ".PNG" gets the general binary type.
std::string ContentTypeFor(const fs::path& file)
{
    const std::string ext = file.extension().string();
    if (ext == ".json")
        return "application/json";
    if (ext == ".txt")
        return "text/plain; charset=utf-8";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".wav")
        return "audio/wav";
    return "application/octet-stream";
}

// The file under `root` named by a request path, or nothing when the path
// leaves the folder or names no regular file.
std::optional<fs::path> ResolveUnder(const fs::path& root, const std::string& requestPath)
{
    if (requestPath.empty() || requestPath.front() != '/' || requestPath.find('\0') != std::string::npos ||
        requestPath.find('\\') != std::string::npos)
        return std::nullopt;
    // The leading slash goes, as an absolute right-hand side would replace the root when joined.
    // Normalising turns "a/../b.txt" into "b.txt"; a ".." that is still there climbs above the
    // root and is refused.
    const fs::path relative = fs::path(requestPath.substr(1)).lexically_normal();
    for (const auto& part : relative)
        if (part == "..")
            return std::nullopt;
    std::error_code ec;
    const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    if (ec)
        return std::nullopt;
    // Resolves symbolic links as well, so a link inside the folder that points outside is caught
    // by the comparison below.
    const fs::path full = fs::weakly_canonical(canonicalRoot / relative, ec);
    if (ec)
        return std::nullopt;
    // Compared part by part and not as text, so "/data2/x" does not pass as lying under "/data".
    // The root must be used up completely, and folders or missing files are refused too.
    const auto mismatch = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), full.begin(), full.end());
    if (mismatch.first != canonicalRoot.end() || !fs::is_regular_file(full, ec))
        return std::nullopt;
    return full;
}

// The HTTP library listens with a backlog of 5, so a burst of connections
// (eight downloads started in one frame) loses SYNs and waits a second for the
// retry. Raising the backlog on the already listening socket avoids that.
void WidenListenBacklog(int port)
{
    // Tries descriptor numbers directly. Numbers that are closed or are not listening sockets fail
    // the first query and are skipped.
    for (int fd = 0; fd < 4096; ++fd)
    {
        int accepting = 0;
        socklen_t length = sizeof(accepting);
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &length) != 0 || !accepting)
            continue;
        // The port tells our listener from others in the process; it is stored in network byte
        // order, hence ntohs.
        sockaddr_in address{};
        socklen_t addressLength = sizeof(address);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port)
        {
            ::listen(fd, SOMAXCONN);
            return;
        }
    }
}

// The server's end of the connection from 127.0.0.1:`remotePort` to our
// `localPort`, found among the open descriptors, or -1.
int ConnectionSocket(int localPort, int remotePort)
{
    // All connections share the local port, so the client's port is needed to pick one. A client
    // in this same process holds the mirrored pair and does not match, and the listening socket
    // has no peer.
    for (int fd = 0; fd < 4096; ++fd)
    {
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLength = sizeof(local);
        socklen_t peerLength = sizeof(peer);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == localPort &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
            ntohs(peer.sin_port) == remotePort)
            return fd;
    }
    return -1;
}

// The client closed its end (or the connection broke).
bool PeerGone(int fd)
{
    // The timeout of 0 makes this a mere look, without waiting. POLLRDHUP has to be asked for; the
    // other three are reported anyway, POLLNVAL when the descriptor is already closed.
    pollfd p{.fd = fd, .events = POLLRDHUP, .revents = 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

AssetServer::AssetServer(fs::path root)
    : root(std::move(root))
    , impl(std::make_unique<Impl>())
{
}

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// program.
AssetServer::~AssetServer()
{
    Stop();
}

// Returns the port in use; port 0 asks for a free one. While the server runs, a further call
// changes nothing and returns the same port. Throws when the port cannot be bound.
int AssetServer::Start(int wantedPort)
{
    if (impl->thread.joinable())
        return port;
    auto& server = impl->server;
    // Small writes go out at once instead of being gathered, which the slow answers with their
    // tiny pieces rely on.
    server.set_tcp_nodelay(true);
    // One request per connection: Stop() then never waits for idle kept-alive connections.
    server.set_keep_alive_max_count(1);
    // Enough workers for many stalled answers at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };

    auto handler = [this](const httplib::Request& req, httplib::Response& res)
    {
        // Copied under the lock and used after it is released, so an answer that lasts long
        // neither blocks other requests nor changes midway.
        Behaviour behaviour;
        {
            std::lock_guard lock(impl->mutex);
            // Logged before anything is answered, so stalled, failed and dropped requests are
            // counted too.
            LoggedRequest entry{req.method, req.path, {}, req.body};
            // These four are entries the HTTP library adds to the header map itself; the client
            // did not send them.
            for (const auto& [name, value] : req.headers)
                if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
                    name != "LOCAL_PORT")
                    entry.Headers.emplace(name, value);
            impl->log.push_back(std::move(entry));
            if (auto it = impl->behaviours.find(req.path); it != impl->behaviours.end())
                behaviour = it->second;
        }
        // Set ahead of all branches, so error answers carry the extra headers too.
        for (const auto& [name, value] : behaviour.ExtraHeaders)
            res.set_header(name, value);

        // Decided before the file lookup, so a path can fail with a chosen status whether or not a
        // file exists.
        if (behaviour.What == Behaviour::Kind::Status)
        {
            res.status = behaviour.StatusCode;
            res.set_content("status " + std::to_string(behaviour.StatusCode) + " for " + req.path,
                            "text/plain; charset=utf-8");
            return;
        }

        // The providers keep this plain pointer beyond the handler. It stays valid because the
        // destructor calls Stop, which joins the server thread, before impl is released.
        Impl* state = impl.get();
        if (behaviour.What == Behaviour::Kind::Huge || behaviour.What == Behaviour::Kind::Endless)
        {
            // Generated bytes: no file needed, and no memory held for them.
            auto block = std::make_shared<std::string>(64 * 1024, 'h');
            res.status = 200;
            // Huge announces its length and ends there; Endless is chunked, has no length and
            // never reports being done.
            if (behaviour.What == Behaviour::Kind::Huge)
                res.set_content_provider(
                    static_cast<size_t>(behaviour.HugeBytes), "application/octet-stream",
                    [state, block](size_t, size_t length, httplib::DataSink& sink) {
                        // At most one block per call: 100000 bytes go out as 65536 and then 34464.
                        // Returning false on stopping breaks the answer off.
                        return !state->stopping && sink.write(block->data(), std::min(length, block->size()));
                    });
            else
                res.set_chunked_content_provider(
                    "application/octet-stream", [state, block](size_t, httplib::DataSink& sink)
                    { return !state->stopping && sink.write(block->data(), block->size()); });
            return;
        }

        // Shared, because the slow and drop providers still read it after the handler has
        // returned.
        auto content = std::make_shared<std::string>();
        std::string contentType;
        if (req.method == "GET")
        {
            const auto file = ResolveUnder(root, req.path);
            if (!file)
            {
                res.status = 404;
                res.set_content("not found: " + req.path, "text/plain; charset=utf-8");
                return;
            }
            std::ifstream in(*file, std::ios::binary);
            content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            contentType = ContentTypeFor(*file);
        }
        else
        {
            *content = req.body;
            // Anything but GET gets its own body back, with its own content type when it sent one,
            // and the method in a header.
            contentType = req.has_header("Content-Type") ? req.get_header_value("Content-Type")
                                                         : "application/octet-stream";
            res.set_header("X-Echo-Method", req.method);
        }

        res.status = 200;
        // Status, Huge and Endless have returned above and are listed only to make the switch
        // complete.
        switch (behaviour.What)
        {
        case Behaviour::Kind::Serve:
        case Behaviour::Kind::Status:
        case Behaviour::Kind::Huge:
        case Behaviour::Kind::Endless:
            // Moving is fine in this branch, as no provider holds the content.
            res.body = std::move(*content);
            res.set_header("Content-Type", contentType);
            break;
        case Behaviour::Kind::Stall:
        {
            // Held until the client goes, so clients that give up leave no
            // worker asleep behind them.
            const int remotePort = req.remote_port;
            const int localPort = req.local_port;
            // The length promises the full body, but the provider writes none of it, so the client
            // is left waiting.
            res.set_content_provider(content->size(), contentType,
                                     [state, localPort, remotePort](size_t, size_t, httplib::DataSink&)
                                     {
                                         ++state->stalled;
                                         const int fd = ConnectionSocket(localPort, remotePort);
                                         // With no descriptor found (-1) the client cannot be
                                         // watched, and the wait ends only on Stop or after the
                                         // hour.
                                         state->SleepUnlessStopping(std::chrono::hours(1),
                                                                    [fd] { return fd >= 0 && PeerGone(fd); });
                                         --state->stalled;
                                         // False ends the connection without the promised body.
                                         return false;
                                     });
            break;
        }
        case Behaviour::Kind::Slow:
            res.set_content_provider(
                content->size(), contentType,
                [state, content, behaviour](size_t offset, size_t length, httplib::DataSink& sink)
                {
                    // At least one byte per call; a chunk size of 0 would otherwise never advance.
                    // Ten bytes with chunks of 4 go out as 4, 4 and 2.
                    const size_t n = std::min(length, std::max<size_t>(behaviour.ChunkBytes, 1));
                    if (!sink.write(content->data() + offset, n))
                        return false;
                    // No pause after the last piece. In a pause cut short by Stop the sleep
                    // returns false, which aborts the answer.
                    return offset + n >= content->size() || state->SleepUnlessStopping(behaviour.Pause);
                });
            break;
        case Behaviour::Kind::Drop:
            res.set_content_provider(
                content->size(), contentType,
                [content, behaviour](size_t offset, size_t length, httplib::DataSink& sink)
                {
                    // With a limit of 4 and a body of 10, the first call sends 4 bytes and the
                    // next one ends here, short of the announced length. A limit at or above the
                    // size lets the whole body through.
                    if (offset >= behaviour.DropAfterBytes)
                        return false; // closes the connection mid-body
                    const size_t n = std::min(length, behaviour.DropAfterBytes - offset);
                    return sink.write(content->data() + offset, n);
                });
            break;
        }
    };
    QN::Tools::AllowBrowserPages(server);
    server.Get(R"(/.*)", handler);
    server.Post(R"(/.*)", handler);
    server.Put(R"(/.*)", handler);

    // Both ways of binding end in a port of 0 or less on failure, which the check below turns into
    // an exception.
    port = wantedPort == 0 ? server.bind_to_any_port("127.0.0.1")
                           : (server.bind_to_port("127.0.0.1", wantedPort) ? wantedPort : -1);
    if (port <= 0)
        throw std::runtime_error("asset server could not listen on 127.0.0.1:" + std::to_string(wantedPort));
    WidenListenBacklog(port);
    impl->thread = std::thread([this] { impl->server.listen_after_bind(); });
    // Waits for the accept loop, because the library ignores a stop() that comes before it runs,
    // and the join in Stop would then hang.
    while (!impl->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

// Does nothing when the server was not started or is already stopped, so the destructor may call
// it again.
void AssetServer::Stop()
{
    if (!impl || !impl->thread.joinable())
        return;
    // Raised first: running providers must see it and return, or the join would wait for stalled
    // answers.
    impl->stopping = true;
    impl->server.stop();
    impl->thread.join();
}

std::string AssetServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port);
}

// Replaces the whole entry for the path, extra headers included, so AddHeader has to come after
// Stall, Slow and the like. Requests already being answered keep their copy.
void AssetServer::SetBehaviour(const std::string& path, Behaviour behaviour)
{
    std::lock_guard lock(impl->mutex);
    impl->behaviours[path] = std::move(behaviour);
}

void AssetServer::Stall(const std::string& path)
{
    SetBehaviour(path, {.What = Behaviour::Kind::Stall});
}

void AssetServer::Slow(const std::string& path, std::size_t chunkBytes, std::chrono::milliseconds pause)
{
    SetBehaviour(path, {.What = Behaviour::Kind::Slow, .ChunkBytes = chunkBytes, .Pause = pause});
}

void AssetServer::Fail(const std::string& path, int statusCode)
{
    SetBehaviour(path, {.What = Behaviour::Kind::Status, .StatusCode = statusCode});
}

void AssetServer::Drop(const std::string& path, std::size_t afterBytes)
{
    SetBehaviour(path, {.What = Behaviour::Kind::Drop, .DropAfterBytes = afterBytes});
}

// One byte per piece: a body of n bytes takes n - 1 pauses.
void AssetServer::Drip(const std::string& path, std::chrono::milliseconds pause)
{
    Slow(path, 1, pause);
}

void AssetServer::Huge(const std::string& path, std::uint64_t bytes)
{
    SetBehaviour(path, {.What = Behaviour::Kind::Huge, .HugeBytes = bytes});
}

void AssetServer::Endless(const std::string& path)
{
    SetBehaviour(path, {.What = Behaviour::Kind::Endless});
}

// Keeps the kind already set for the path. Without an entry it creates a default one, the same the
// handler uses for paths it does not know, so the file is answered as before plus the header.
void AssetServer::AddHeader(const std::string& path, std::string name, std::string value)
{
    std::lock_guard lock(impl->mutex);
    impl->behaviours[path].ExtraHeaders.emplace_back(std::move(name), std::move(value));
}

// Drops the kind and the extra headers together.
void AssetServer::ClearBehaviour(const std::string& path)
{
    std::lock_guard lock(impl->mutex);
    impl->behaviours.erase(path);
}

// Lets a caller wait until its request really hangs in the provider, which is later than its entry
// in the log.
std::size_t AssetServer::StalledCount() const
{
    return impl->stalled;
}

// A copy made under the lock, so the caller can walk through it while new requests arrive.
std::vector<AssetServer::LoggedRequest> AssetServer::Requests() const
{
    std::lock_guard lock(impl->mutex);
    return impl->log;
}

// Counts exact path matches, whatever the method; each comparison adds 1 or 0.
std::size_t AssetServer::RequestCount(const std::string& path) const
{
    std::lock_guard lock(impl->mutex);
    std::size_t count = 0;
    for (const auto& entry : impl->log)
        count += entry.Path == path;
    return count;
}

// Clears only the record of requests; the behaviours set for paths stay.
void AssetServer::ClearLog()
{
    std::lock_guard lock(impl->mutex);
    impl->log.clear();
}

} // namespace Tools
