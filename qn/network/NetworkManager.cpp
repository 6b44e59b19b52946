/*
 * Runs queued commands against the server one at a time, driven by polling from Update. Execute
 * turns the front command into a request, Connect starts its transfer, and PollPost passes the
 * outcome to Succeed or Error. The queue, the flags and the events sit in one static state that
 * outlives the component, while the session, the encoder, the decoder and the running transfer
 * belong to the instance. A running command stays in the queue until Release removes it or the
 * queue is cleared.
 */
#include "qn/network/NetworkManager.h"

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"
#include "engine/net/WebRequest.h"
#include "qn/log/QNDebug.h"
#include "qn/network/ActionTime.h"
#include "qn/network/ApiHandshake.h"
#include "qn/network/NetworkErrorHandler.h"
#include "qn/network/NetworkLog.h"
#include "qn/network/NetworkResponse.h"

namespace QN::Network
{

namespace
{
// State that has to work without a manager component, so commands can be queued and events
// subscribed to before one is created.
struct ClassState
{
    std::optional<std::string> clientVersion;
    std::deque<std::shared_ptr<CommandBase>> commandList;
    std::string baseApiUrl;
    // Set by Execute and cleared by Release, a logout or teardown. Update starts nothing while it
    // is true, which keeps commands from overlapping.
    bool isConnection = false;
    // Unlike isConnection, this stays true from one successful command to the next while the queue
    // holds more.
    bool isLoading = false;
    EventList<> initializedEvent;
    EventList<std::int64_t> timeEvent;
    PostFunction post;

    ClassState()
    {
        timeEvent.Add([](std::int64_t) {});
    }
};

ClassState& ManagerState()
{
    static ClassState state;
    return state;
}

std::string InitialKey()
{
    return NetworkManager::Config().InitialSharedKey().value_or(std::string());
}
} // namespace

namespace
{
// The engine's web request as the transport of posts.
class WebRequestPostOperation : public IPostOperation
{
public:
    // The transfer starts on construction; headers and the size limit have to be set before Send.
    WebRequestPostOperation(const std::string& url, const Bytes& body, const HeaderMap& headers)
    {
        request =
            Engine::WebRequest::Post(url, body, headers.Find("Content-Type").value_or("application/json"));
        for (const auto& [name, value] : headers)
            request->SetRequestHeader(name, value);
        // A reply is refused while it arrives once it could not decode within
        // the decoded limit, instead of being held whole first.
        request->SetMaxBodySize(
            NetworkManager::MaxReplyBytes(NetworkManager::Config().MaxDecompressedSize()));
        request->Send();
    }
    // Dropping the operation is how a timeout or a logout cancels a transfer, so resetting the
    // manager's post aborts whatever is still in flight.
    ~WebRequestPostOperation() override
    {
        if (request && !request->IsDone())
            request->Abort();
    }
    bool IsDone() override
    {
        Engine::WebRequest::PollAll();
        return request->IsDone();
    }
    PostOutcome Result() override
    {
        PostOutcome outcome;
        outcome.ErrorText = request->Error();
        // A transfer that got no answer at all delivers no header map.
        if (!request->ResponseHeaders().empty() || request->ResponseCode() != 0)
        {
            // A status code without headers still yields a map, though an empty one, which sets it
            // apart from no answer.
            HeaderMap map;
            for (const auto& [name, value] : request->ResponseHeaders())
                map.Set(name, value);
            outcome.Headers = std::move(map);
        }
        outcome.Body = request->TakeBody();
        return outcome;
    }

private:
    std::shared_ptr<Engine::WebRequest> request;
};
} // namespace

std::size_t NetworkManager::MaxReplyBytes(std::size_t maxDecompressedSize)
{
    // Zero means there is no decoded limit to derive from, so the engine's default bounds the
    // reply.
    if (maxDecompressedSize == 0)
        return Engine::WebRequest::DefaultMaxBodySize;
    // Base64 of the encrypted gzip stream: 4 characters per 3 bytes, gzip's
    // own framing and the cipher's padding on top of the decoded bytes.
    const std::size_t limit = maxDecompressedSize / 3 * 4 + 64 * 1024;
    // For 16777216 decoded bytes the limit is 5592405 * 4 + 65536 = 22435156, unless the engine's
    // default is lower. Dividing first keeps the product from wrapping at ordinary sizes, and the
    // 64 KiB also cover the remainder that the division drops.
    return std::min(limit, Engine::WebRequest::DefaultMaxBodySize);
}

void NetworkManager::RegisterStartup()
{
    ApiHandshake::RegisterFlag();
    Engine::StartupHooks::RuntimeInitializeOnLoad(Engine::RuntimeInitializeLoadType::AfterSceneLoad,
                                                  []
                                                  {
                                                      // Creating the manager normally runs Initialize,
                                                      // which takes the key, the address and the reply
                                                      // limit from the configuration, so settings have to
                                                      // be in place before that.
                                                      ApiHandshake::ConfigureFromFlag();
                                                      NetworkManager::CreateInstance();
                                                      ApiHandshake::RunFromFlag();
                                                  });
}

// --- class-level -------------------------------------------------------------

const NetworkConfig& NetworkManager::Config()
{
    if (const NetworkConfig* config = NetworkConfig::Instance())
        return *config;
    // Without the asset: connect, but with no environment settings, so
    // initialisation reports the missing settings.
    static const NetworkConfig missing;
    return missing;
}

void NetworkManager::SetConfig(NetworkConfig config)
{
    // The decoder captures the decompression limit in Initialize, so a running manager keeps the
    // old one until Reset. Timeout, retry count and queue limit are read at each use and change at
    // once.
    NetworkConfig::SetInstance(std::make_shared<NetworkConfig>(std::move(config)));
}

const std::string& NetworkManager::ClientVersion()
{
    auto& state = ManagerState();
    if (!state.clientVersion)
        state.clientVersion = Engine::Application::Version();
    return *state.clientVersion;
}

void NetworkManager::SetClientVersion(std::string version)
{
    ManagerState().clientVersion = std::move(version);
}

std::string NetworkManager::ActionTime()
{
    return FormatActionTime(std::chrono::system_clock::now());
}

const std::string& NetworkManager::BaseApiUrl()
{
    return ManagerState().baseApiUrl;
}

void NetworkManager::SetBaseApiUrl(std::string url)
{
    ManagerState().baseApiUrl = std::move(url);
}

bool NetworkManager::IsConnection()
{
    return ManagerState().isConnection;
}

bool NetworkManager::IsLoading()
{
    return ManagerState().isLoading;
}

NetworkSaveData& NetworkManager::SaveData()
{
    return Manager().saveData;
}

bool NetworkManager::IsEntry()
{
    return SaveData().IsEntry();
}

EventList<>& NetworkManager::InitializedEvent()
{
    return ManagerState().initializedEvent;
}

EventList<std::int64_t>& NetworkManager::TimeEvent()
{
    return ManagerState().timeEvent;
}

NetworkManager& NetworkManager::Manager()
{
    NetworkManager* manager = CreateInstance();
    // Created inside an activation batch, Awake (and so initialisation) may
    // not have run yet.
    if (!manager->activity)
        manager->Initialize();
    return *manager;
}

void NetworkManager::DestroyInstance()
{
    auto& state = ManagerState();
    if (NetworkManager* manager = Instance())
        Engine::DestroyImmediate(manager->GetGameObject());
    // The client version, the base address and the post function are kept; a new manager sets the
    // address again when it initialises.
    state.commandList.clear();
    state.isConnection = false;
    state.isLoading = false;
    state.initializedEvent.Clear();
    state.timeEvent.Clear();
    // Clear also removed the empty handler that the ClassState constructor adds, so it is put
    // back.
    state.timeEvent.Add([](std::int64_t) {});
}

void NetworkManager::Awake()
{
    SingletonComponent::Awake();
    // A duplicate component is not the instance and must not initialise, as that would overwrite
    // the shared base address. The activity test skips work that Manager() has already done.
    if (Instance() == this && !activity)
        Initialize();
}

void NetworkManager::OnDestroy()
{
    SingletonComponent::OnDestroy();
    post.reset();
}

void NetworkManager::SetPostFunction(PostFunction post)
{
    ManagerState().post = std::move(post);
}

PostFunction NetworkManager::WebRequestPost()
{
    return [](const std::string& url, const Bytes& body,
              const HeaderMap& headers) -> std::unique_ptr<IPostOperation>
    { return std::make_unique<WebRequestPostOperation>(url, body, headers); };
}

std::size_t NetworkManager::QueueCount()
{
    return ManagerState().commandList.size();
}

void NetworkManager::Request(std::shared_ptr<CommandBase> command)
{
    if (!command)
        return;
    if (Config().IsConnectServer())
    {
        auto& queue = ManagerState().commandList;
        // The running command still counts: with a limit of 64, at most 63 wait behind it. A
        // refusal goes straight to the command's ErrorEvent and bypasses NetworkErrorHandler.
        if (queue.size() >= Config().MaxQueuedCommands())
        {
            const NetworkException refused = NetworkException::WithDetail(
                ClientErrorType::Unknown,
                "the command queue is full (" + std::to_string(queue.size()) + " commands wait, at most " +
                    std::to_string(Config().MaxQueuedCommands()) + "): " + command->ApiName() +
                    " is refused; try again once the queue has drained");
            Engine::Log::Error("NetworkManager: {}", refused.what());
            if (command->ErrorEvent)
                command->ErrorEvent(refused);
            return;
        }
        // Nothing is sent here; Update starts the command once it is at the front and no other one
        // runs.
        queue.push_back(std::move(command));
        return;
    }
    // With the server switched off, the command succeeds inside this call, before Request returns,
    // and the time event reports 0.
    if (command->SucceededEvent)
        command->SucceededEvent();
    TimeEvent().Invoke(0);
}

std::shared_ptr<NetworkActivity> NetworkManager::RefreshActivity()
{
    NetworkManager& manager = Manager();
    // The activity object stays the same and pushes the change, so the subscribed encoder is
    // rebuilt with the initial key and without a "sid" header.
    manager.activity->Initialize(InitialKey());
    return manager.activity;
}

void NetworkManager::LogOut()
{
    auto& state = ManagerState();
    NetworkManager* manager = Instance();
    if (!manager)
        return;
    // The commands are dropped without any event; Interrupt raises their CriticalEvent before it
    // comes here.
    state.commandList.clear();
    manager->currentCommand.reset();
    manager->post.reset();
    state.isConnection = false;
    manager->activity->Initialize(InitialKey());
    state.baseApiUrl = Config().InitialApiUrl().value_or(std::string());
}

void NetworkManager::Reset()
{
    // Deletion comes first because Initialize loads the save data and would otherwise pick up the
    // old identity.
    NetworkSaveData{}.Delete();
    // Read before Manager(), which creates a missing instance and would make this true every time.
    const bool existed = Instance() != nullptr;
    NetworkManager& manager = Manager(); // a new manager initialises itself
    if (existed)
        manager.Initialize();
}

// The key is built into both the encryption and the hash, so a key change needs a whole new chain;
// RequestEncoderWithNetworkActivity calls this on each push. The steps wrap one another in the
// order written, and moving one changes the bytes sent.
RequestEncoderPtr<CommandBase::RequestBodyBase> NetworkManager::BuildEncoder(const std::string& sharedKey)
{
    using T = CommandBase::RequestBodyBase;
    RequestEncoderPtr<T> encoder = std::make_shared<JsonEncoder<T>>();
    encoder = RequestEncoder::Select<T>(encoder, RequestEncoder::CreateEncryptor(sharedKey));
    encoder = RequestEncoder::SelectAndAddHeader<T>(encoder, &RequestEncoder::CompressByGZip,
                                                    "Accept-Encoding", "gzip");
    encoder = RequestEncoder::Share<T>(encoder);
    encoder = RequestEncoder::AddHash<T>(encoder, sharedKey);
    return RequestEncoder::Share<T>(encoder);
}

ResponseDecoderPtr NetworkManager::BuildDecoder(std::shared_ptr<NetworkActivity> activity,
                                                std::size_t maxDecompressedSize)
{
    // The size limit is fixed when the decoder is built, whereas the key is passed in for each
    // reply.
    return std::make_shared<ResponseDecoderWithActivity>(
        std::move(activity), std::make_shared<JsonDecoder>(),
        [maxDecompressedSize](const std::string& key, HttpDataPtr d)
        { return ResponseDecorder::OpenWireLayers(std::move(d), key, maxDecompressedSize); });
}

// --- instance ----------------------------------------------------------------

void NetworkManager::Initialize()
{
    saveData = NetworkSaveData::Load();
    // A new identifier is saved at once, so the next start loads the same one.
    if (saveData.UUID().empty())
    {
        saveData.SetUUID(NetworkSaveData::NewUuid());
        saveData.Save();
    }
    // Drops the cached settings entry, so the key and address below come from the current
    // networkType.
    Config().Initialize();
    const auto key = Config().InitialSharedKey();
    // Missing settings do not stop initialisation: the manager goes on with an empty key and an
    // empty base address.
    if (!key)
        QNDebug::LogError("network configuration has no settings for environment " +
                          ToString(Config().Type()));
    activity = std::make_shared<NetworkActivity>(key.value_or(std::string()));
    // The encoder's constructor reads the key and subscribes, so the activity has to exist first.
    // When the manager initialises again, the old encoder still holds the old activity and
    // unsubscribes from that one as it is destroyed.
    NetworkRequestEncoder = std::make_shared<RequestEncoderWithNetworkActivity<CommandBase::RequestBodyBase>>(
        activity, &NetworkManager::BuildEncoder);
    NetworkResponseDecoder = BuildDecoder(activity, Config().MaxDecompressedSize());
    SetBaseApiUrl(Config().InitialApiUrl().value_or(std::string()));
}

void NetworkManager::Update()
{
    auto& state = ManagerState();
    if (!state.isConnection && !state.commandList.empty())
        Execute();
    state.initializedEvent.InvokeAndClear();
    // Runs after Execute, so a transfer started above is already polled in the same Update.
    PollPost();
}

void NetworkManager::Execute()
{
    auto& state = ManagerState();
    currentCommand = state.commandList.front();
    NetworkLog::Start(*currentCommand);
    NetworkLog::Format("UUID: {0}", saveData.UUID());
    state.isConnection = true;
    state.isLoading = true;
    // The retry budget is per command, so it is reset here and not in Connect, which also serves
    // the retries.
    retryCount = 0;
    request.emplace(currentCommand, NetworkRequestEncoder);
    if (request->Exception())
        Error(*request->Exception());
    else
        Connect();
}

void NetworkManager::Connect()
{
    auto& state = ManagerState();
    post.reset();
    // An exception from the post function fails this command instead of escaping from Update. Its
    // Unknown type is critical, so it is not retried.
    try
    {
        if (!state.post)
            state.post = WebRequestPost();
        post = state.post(request->Url(), request->Body(), request->Headers());
        // Each attempt gets its own full timeout.
        postStarted = std::chrono::steady_clock::now();
    }
    catch (const std::exception& e)
    {
        post.reset();
        Error(NetworkException::WithDetail(ClientErrorType::Unknown,
                                           std::string("transfer failed: ") + e.what()));
    }
}

void NetworkManager::PollPost()
{
    if (!post)
        return;
    const auto elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - postStarted).count();
    // Completion is tested before the time limit, so a finished reply is used even when it comes
    // late.
    if (!post->IsDone())
    {
        if (elapsed >= Config().TimeoutSeconds())
        {
            // Cleared before Error, because a retry there stores a new transfer in post, and a
            // later reset would abort it.
            post.reset();
            Error(NetworkException(ClientErrorType::Timeout));
            NetworkLog::Format("Finished: {0}", "QN.Network.NetworkRequest");
        }
        return;
    }

    // Moved out so that post is empty while handlers run: the result cannot be read twice, and a
    // retry can store its own transfer.
    std::unique_ptr<IPostOperation> done = std::move(post);
    PostOutcome outcome;
    try
    {
        outcome = done->Result();
    }
    catch (const std::exception& e)
    {
        Error(NetworkException::WithDetail(ClientErrorType::Unknown,
                                           std::string("transfer failed: ") + e.what()));
        return;
    }
    // This copy keeps the command usable after Release or LogOut has reset currentCommand.
    auto command = currentCommand;
    NetworkResponse response(command, NetworkResponseDecoder,
                             ReceivedResponse{std::move(outcome.Body), std::move(outcome.Headers)},
                             outcome.ErrorText, [] { RefreshActivity(); });
    if (!response.Exception())
        Succeed();
    else if (response.Exception()->ClientErrorType() == ClientErrorType::DisagreementResourceVersion &&
             command->ResourceVersionEvent)
        command->ResourceVersionEvent(*response.Exception());
    else
        Error(*response.Exception());
    NetworkLog::Format("Finished: {0}", "QN.Network.NetworkRequest");
}

void NetworkManager::Succeed()
{
    auto command = currentCommand;
    const auto& body = command->ResponseBase();
    const std::int64_t timestamp = body ? body->Timestamp() : 0;
    if (body && body->Data())
    {
        const auto* data = body->Data();
        // The session changes before any handler runs, and empty fields keep the current key and
        // session.
        activity->Update(data->SharedKey(), data->Sessionid(), timestamp);
        // Both values are needed; a reply with just one of them leaves the stored pair as it was.
        if (!data->Uid().empty() && !data->Pwd().empty())
        {
            saveData.SetUserId(data->Uid());
            saveData.SetPassword(data->Pwd());
            saveData.Save();
        }
    }
    else
    {
        activity->Update({}, {}, timestamp);
    }
    TimeEvent().Invoke(timestamp);
    // Released before SucceededEvent, so the handler finds the command gone from the queue and may
    // request the next one.
    Release();
    if (command->SucceededEvent)
        command->SucceededEvent();
    // Tested after the handler, so a command it has queued keeps isLoading true.
    if (ManagerState().commandList.empty())
        ManagerState().isLoading = false;
}

void NetworkManager::Release()
{
    auto& state = ManagerState();
    if (currentCommand)
    {
        // Searched by pointer because a handler may have cleared the queue, in which case nothing
        // is erased. A command queued twice loses one entry and runs again.
        auto it = std::find(state.commandList.begin(), state.commandList.end(), currentCommand);
        if (it != state.commandList.end())
            state.commandList.erase(it);
    }
    currentCommand.reset();
    state.isConnection = false;
}

void NetworkManager::Error(const NetworkException& exception)
{
    // The && raises the counter for warnings only. With a retry count of 2 the tests are 0 < 2, 1
    // < 2 and 2 < 2: two retries, three transfers in all.
    if (exception.ErrorLevel() == ErrorLevel::Warning && retryCount++ < Config().RetryCount())
    {
        Connect();
        return;
    }
    ManagerState().isLoading = false;
    // A handler may call a continuation much later, when the manager is gone or replaced. So the
    // lambdas look up the instance when they run, and the exception is captured by value.
    NetworkErrorHandler::Analyze(
        currentCommand, exception,
        [exception]
        {
            NetworkManager* self = Instance();
            if (self == nullptr)
                return;
            auto command = self->currentCommand;
            // Release resets currentCommand, hence the copy above. The command has left the queue
            // when ErrorEvent runs, so its handler may request it again.
            self->Release();
            if (command && command->ErrorEvent)
                command->ErrorEvent(exception);
        },
        []
        {
            if (NetworkManager* self = Instance())
                self->Interrupt();
        });
}

void NetworkManager::Interrupt()
{
    // A copy is walked because a CriticalEvent handler may add or clear commands, which would
    // invalidate the loop over the live queue. LogOut then empties that queue, additions included.
    const auto snapshot = ManagerState().commandList;
    for (const auto& command : snapshot)
        if (command->CriticalEvent)
            command->CriticalEvent();
    LogOut();
}

} // namespace QN::Network
