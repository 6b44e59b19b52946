#pragma once
// The abstract base of every API command: its callbacks, its request record
// and, after the exchange, its decoded response record; and the records every
// request and response of the game server's API have in common.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/rx/Observable.h"
#include "qn/network/DecodedData.h"
#include "qn/network/NetworkException.h"

namespace QN::Network
{

using SucceededDelegate = std::function<void()>;
using ErrorDelegate = std::function<void(const NetworkException& exception)>;
using CriticalDelegate = std::function<void()>;
using ResourceVersionDelegate = std::function<void(const NetworkException& exception)>;

class CommandBase : public std::enable_shared_from_this<CommandBase>
{
public:
    // atime, platform and cver, filled at construction from the manager.
    class ApiBase
    {
    public:
        ApiBase();
        virtual ~ApiBase() = default;
        virtual void Visit(Engine::FieldVisitor& v)
        {
            v.Field("atime", atime);
            v.Field("platform", platform);
            v.Field("cver", cver);
        }

        std::string atime;
        int platform = 0;
        std::string cver;
    };

    class UserBase
    {
    public:
        virtual ~UserBase() = default;
        virtual void SetRequired() {}
        virtual void Visit(Engine::FieldVisitor&) {}
    };

    class RequestBodyBase
    {
    public:
        virtual ~RequestBodyBase() = default;
        virtual ApiBase* Api() const = 0;
        // Keeps the record only if it is of the command's own api type.
        virtual void SetApi(std::shared_ptr<ApiBase> api) = 0;
        virtual UserBase* User() const = 0;
        virtual void SetUser(std::shared_ptr<UserBase> user) = 0;
        virtual void Visit(Engine::FieldVisitor& v) = 0;

        // A fresh api record (current atime, platform, cver and the command's
        // own members), then the user record's own completion.
        void SetRequired();

    protected:
        virtual std::shared_ptr<ApiBase> CreateApi() const = 0;
    };

    class ResponseDataBase
    {
    public:
        virtual ~ResponseDataBase() = default;
        virtual void Visit(Engine::FieldVisitor& v)
        {
            v.Field("sessionid", sessionid);
            v.Field("shared_key", shared_key);
            v.Field("uid", uid);
            v.Field("pwd", pwd);
            v.Field("url_update", url_update);
        }
        const std::string& Sessionid() const { return sessionid; }
        const std::string& SharedKey() const { return shared_key; }
        const std::string& Uid() const { return uid; }
        const std::string& Pwd() const { return pwd; }
        const std::string& UrlUpdate() const { return url_update; }

        std::string sessionid;
        std::string shared_key;
        std::string uid;
        std::string pwd;
        std::string url_update;
    };

    class ResponseBodyBase
    {
    public:
        virtual ~ResponseBodyBase() = default;
        virtual void Visit(Engine::FieldVisitor& v)
        {
            v.Field("timestamp", timestamp);
            v.Field("message", message);
        }
        std::int64_t Timestamp() const { return timestamp; }
        void SetTimestamp(std::int64_t value) { timestamp = value; }
        const std::string& Message() const { return message; }
        void SetMessage(std::string value) { message = std::move(value); }
        virtual ResponseDataBase* Data() const = 0;

        std::int64_t timestamp = 0;
        std::string message;
    };

    virtual ~CommandBase() = default;

    SucceededDelegate SucceededEvent;
    ErrorDelegate ErrorEvent;
    CriticalDelegate CriticalEvent;
    ResourceVersionDelegate ResourceVersionEvent;

    virtual std::string ApiName() const = 0;
    virtual void SetApiName(const std::string&) {}

    RequestBodyBase& Request() const { return *request; }
    const std::shared_ptr<ResponseBodyBase>& ResponseBase() const { return responseBase; }
    void SetResponseBase(std::shared_ptr<ResponseBodyBase> response) { responseBase = std::move(response); }

    // The plaintext JSON that would be sent (after SetRequired).
    std::string RequestJson();
    // Overwrites the request's members from JSON; absent members keep their
    // values. Throws on text that is not a JSON object of the record's shape.
    void SetRequestJson(const std::string& json);

    // Reads the command's own response record type and stores it.
    virtual void SetResponseBody(IDecodedData& data) = 0;

    // The older form of starting a command, kept for old callers (obsolete:
    // prefer OnRequestAsObservable): sets the three callbacks and a
    // CriticalEvent that does nothing, then starts the command.
    void Play(SucceededDelegate succeededEvent, ErrorDelegate errorEvent,
              ResourceVersionDelegate resourceVersionEvent = nullptr);
    // A cold stream of this command typed as T (the command's own class).
    // Each subscription wires the callbacks to the observer and starts the
    // command: success pushes the command and completes, an error fails the
    // stream with the NetworkException, an interrupt completes without a
    // value. Disposing completes the observer; the command still runs.
    template <class T> Engine::Rx::Observable<std::shared_ptr<T>> OnRequestAsObservable()
    {
        std::weak_ptr<CommandBase> weak = weak_from_this();
        return Engine::Rx::Create<std::shared_ptr<T>>(
            [weak](Engine::Rx::ObserverPtr<std::shared_ptr<T>> observer)
            {
                auto self = weak.lock();
                if (!self)
                {
                    observer->OnCompleted();
                    return Engine::Rx::Disposable();
                }
                self->SucceededEvent = [weak, observer]
                {
                    if (auto command = std::dynamic_pointer_cast<T>(weak.lock()))
                        observer->OnNext(command);
                    observer->OnCompleted();
                };
                self->ErrorEvent = [observer](const NetworkException& e)
                { observer->OnError(std::make_exception_ptr(e)); };
                self->CriticalEvent = [observer] { observer->OnCompleted(); };
                self->Start();
                return Engine::Rx::Disposable::Create([observer] { observer->OnCompleted(); });
            });
    }

    // Hands the command to the manager's next per-frame check.
    void Start();

protected:
    explicit CommandBase(std::shared_ptr<RequestBodyBase> request)
        : request(std::move(request))
    {
    }

private:
    std::shared_ptr<RequestBodyBase> request;
    std::shared_ptr<ResponseBodyBase> responseBase;
};

// The observable form on any command held by a shared pointer.
struct CommandBaseExtensions
{
    template <class T>
    static Engine::Rx::Observable<std::shared_ptr<T>> OnRequestAsObservable(const std::shared_ptr<T>& command)
    {
        return command->template OnRequestAsObservable<T>();
    }
};

} // namespace QN::Network
