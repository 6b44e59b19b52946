#pragma once
// A game server that speaks the client's wire format, for integration tests
// and manual runs: gate/open issues a shared key and session id, user/entry
// issues an account, user/login checks it. Faults can be queued per request
// (in-process or through POST /control/fault) to exercise every failure class
// of the client.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/OrderedJson.h"

namespace QN::Tools
{

enum class FaultKind
{
    Result,        // answer with the given result number (80001: under the initial key)
    MissingHash,   // no QNFHASH header
    WrongHash,     // a signature over other bytes
    UpperCaseHash, // the right signature in upper-case hexadecimal
    MissingResult, // no QNF_RESULT header
    NotGzip,       // a body that is not gzip
    GzipNotBase64, // gzip of a text that is not Base64
    Oversize,      // a valid gzip body that inflates past 16 MiB
    Delay,         // answer normally after DelayMs
    Drop,          // close the connection in the middle of the answer
    Deep,          // the answer with a first member nested Depth levels deep
};

struct Fault
{
    FaultKind Kind = FaultKind::Result;
    int Result = 0;
    int DelayMs = 0;
    int Depth = 0;
};

// Parses "result:10001", "missing-hash", "delay:3000", "deep:200000", … Returns none for an
// unknown name.
std::optional<Fault> ParseFault(const std::string& text);

// One request as the server saw it.
struct RecordedRequest
{
    std::string Path;
    std::vector<std::pair<std::string, std::string>>
        Headers; // names as received, sorted by the server library
    std::vector<std::uint8_t> Body;
    Engine::OrderedJson Json; // decoded plaintext; null when it could not be decoded
};

class GameServer
{
public:
    // `initialSharedKey` must have at least 32 characters.
    explicit GameServer(std::string initialSharedKey);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds (port 0: any free port) and serves on a background thread.
    // Returns the bound port; throws std::runtime_error when binding fails.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    int Port() const { return port; }

    void PushFault(Fault fault);
    void ClearFaults();
    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    std::size_t AccountCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::thread thread;
    int port = 0;
};

} // namespace QN::Tools
