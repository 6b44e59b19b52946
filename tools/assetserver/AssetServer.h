#pragma once
// Loopback HTTP server for tests and local play: serves one folder and can be
// told, per path, to misbehave as a hostile peer would (stall, drip or send
// slowly, answer an error status, close mid-body, send a huge or an endless
// body). Every client's tests use these same peers. Every request is logged so tests can tell whether, and
// how, the network was used. POST and PUT to any path echo the request body back.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tools
{

class AssetServer
{
public:
    struct LoggedRequest
    {
        std::string Method;
        std::string Path;
        std::multimap<std::string, std::string> Headers; // names as the client sent them
        std::string Body;
    };

    // How a path is answered.
    struct Behaviour
    {
        enum class Kind
        {
            Serve,  // the file, as it is
            Stall,  // status line and headers, then nothing until the client goes or the server stops
            Slow,   // the file in chunks with a pause between them
            Status, // the given status code with a short text body
            Drop,   // headers and the first bytes, then the connection is closed
            Huge,   // HugeBytes of generated data with their Content-Length, as fast as taken
            Endless // a chunked body that never ends
        };
        Kind What = Kind::Serve;
        int StatusCode = 500;
        std::size_t ChunkBytes = 1024;
        std::chrono::milliseconds Pause{10};
        std::size_t DropAfterBytes = 0;
        std::uint64_t HugeBytes = 0;
        std::vector<std::pair<std::string, std::string>> ExtraHeaders;
    };

    explicit AssetServer(std::filesystem::path root);
    ~AssetServer();
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free port. Returns the port.
    int Start(int port = 0);
    void Stop();
    int Port() const { return port; }
    // "http://127.0.0.1:<port>" without a trailing slash.
    std::string BaseUrl() const;
    const std::filesystem::path& Root() const { return root; }

    // Per-path behaviour ("/dir/file" as requested, without query).
    void SetBehaviour(const std::string& path, Behaviour behaviour);
    void Stall(const std::string& path);
    void Slow(const std::string& path, std::size_t chunkBytes, std::chrono::milliseconds pause);
    void Fail(const std::string& path, int statusCode);
    void Drop(const std::string& path, std::size_t afterBytes);
    // One byte, then a pause of `pause`, for the whole file.
    void Drip(const std::string& path, std::chrono::milliseconds pause = std::chrono::seconds(1));
    void Huge(const std::string& path, std::uint64_t bytes);
    void Endless(const std::string& path);
    void AddHeader(const std::string& path, std::string name, std::string value);
    void ClearBehaviour(const std::string& path);

    // Answers now held by a Stall behaviour.
    std::size_t StalledCount() const;

    std::vector<LoggedRequest> Requests() const;
    std::size_t RequestCount(const std::string& path) const;
    void ClearLog();

    struct Impl;

private:
    std::filesystem::path root;
    int port = 0;
    std::unique_ptr<Impl> impl;
};

} // namespace Tools
