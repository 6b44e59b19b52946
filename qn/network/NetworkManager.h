#pragma once
// The engine of the network client: one queue of commands run strictly one
// at a time, each prepared once, posted with a time-out, verified, decoded,
// and reported as success, retried, or handed to the error handlers.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qn/core/SingletonComponent.h"
#include "qn/network/CommandBase.h"
#include "qn/network/EventList.h"
#include "qn/network/NetworkActivity.h"
#include "qn/network/NetworkConfig.h"
#include "qn/network/NetworkRequest.h"
#include "qn/network/NetworkSaveData.h"
#include "qn/network/RequestEncoder.h"
#include "qn/network/ResponseDecoder.h"

namespace QN::Network
{

using InitializeDelegate = std::function<void()>;
using TimeDelegate = std::function<void(std::int64_t serverTime)>;

// The outcome of one POST as the web request facility reports it: its error
// text (empty when none), the response header map (none when no answer came)
// and the body bytes, whatever the HTTP status.
struct PostOutcome
{
    std::string ErrorText;
    std::optional<HeaderMap> Headers;
    Bytes Body;
};

// One POST in flight. Result() may throw when the transfer itself failed.
class IPostOperation
{
public:
    virtual ~IPostOperation() = default;
    virtual bool IsDone() = 0;
    virtual PostOutcome Result() = 0;
};

using PostFunction = std::function<std::unique_ptr<IPostOperation>(const std::string& url, const Bytes& body,
                                                                   const HeaderMap& headers)>;

// A scene-object singleton of its own ("QN.Network.NetworkManager", kept
// across scene changes), created through CreateInstance after the first scene
// has loaded (an application installs that with RegisterStartup) and
// initialised as it is created; most of its surface is class-level.
class NetworkManager : public SingletonComponent<NetworkManager>
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::Network::NetworkManager";

    // --- class-level surface -------------------------------------------------
    static const NetworkConfig& Config();
    // Replaces the configuration (tools and tests); the next initialisation uses it.
    static void SetConfig(NetworkConfig config);
    // The application's version name (Engine::Application::Version, which the
    // application sets at start-up), fetched on first use and kept; tools and tests may set another.
    static const std::string& ClientVersion();
    static void SetClientVersion(std::string version);
    static std::string ActionTime();

    static const std::string& BaseApiUrl();
    static void SetBaseApiUrl(std::string url);
    static bool IsConnection();
    static bool IsLoading();
    static bool IsEntry();
    static NetworkSaveData& SaveData();

    static EventList<>& InitializedEvent();
    static EventList<std::int64_t>& TimeEvent();

    // Instance() and CreateInstance() come from SingletonComponent.
    // Creates the manager after the first scene load: called once by an
    // application's composition root (the game's app/main).
    static void RegisterStartup();
    // Destroys the manager's object at once and forgets the queue and the
    // handlers of InitializedEvent and TimeEvent (tools and tests).
    static void DestroyInstance();

    static void Request(std::shared_ptr<CommandBase> command);
    static std::shared_ptr<NetworkActivity> RefreshActivity();
    static void LogOut();
    static void Reset();

    // The manager's pipelines for a shared key and for a session.
    static RequestEncoderPtr<CommandBase::RequestBodyBase> BuildEncoder(const std::string& sharedKey);
    static ResponseDecoderPtr
    BuildDecoder(std::shared_ptr<NetworkActivity> activity,
                 std::size_t maxDecompressedSize = Wire::DefaultMaxDecompressedSize);

    // The largest reply body the transport accepts for a decoded limit of
    // `maxDecompressedSize` bytes (0: no decoded limit).
    static std::size_t MaxReplyBytes(std::size_t maxDecompressedSize);

    // The transport used for posts: by default the engine's web requests.
    static void SetPostFunction(PostFunction post);
    static PostFunction WebRequestPost();

    // --- instance ------------------------------------------------------------
    const std::shared_ptr<NetworkActivity>& Activity() const { return activity; }
    RequestEncoderPtr<CommandBase::RequestBodyBase> NetworkRequestEncoder;
    ResponseDecoderPtr NetworkResponseDecoder;

    // Number of queued commands, the running one included.
    static std::size_t QueueCount();

protected:
    // Registers the singleton and, for the registered one, initialises it.
    void Awake() override;
    // The per-frame check: run the head of the queue when idle, run deferred
    // actions, then look after the post in flight.
    void Update() override;
    void OnDestroy() override;

private:
    // The registered manager, created and initialised if need be.
    static NetworkManager& Manager();
    void Initialize();
    void Execute();
    void Connect();
    void PollPost();
    void Succeed();
    void Release();
    void Error(const NetworkException& exception);
    void Interrupt();

    std::shared_ptr<CommandBase> currentCommand;
    std::optional<NetworkRequest> request;
    NetworkSaveData saveData;
    std::shared_ptr<NetworkActivity> activity;
    int retryCount = 0;

    std::unique_ptr<IPostOperation> post;
    std::chrono::steady_clock::time_point postStarted;
};

} // namespace QN::Network
