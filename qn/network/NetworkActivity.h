#pragma once
// The session state the server hands out: the current shared key, the
// session identifier and the last server timestamp. Every change is pushed to
// the subscribers present at that moment; nothing is replayed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qn/network/EventList.h"
#include "qn/network/RequestEncoder.h"
#include "qn/network/ResponseDecoder.h"

namespace QN::Network
{

class NetworkActivity
{
public:
    using Observer = std::function<void(const NetworkActivity&)>;
    using Subscription = EventList<const NetworkActivity&>::Token;

    // Sets the shared key only; pushes nothing.
    explicit NetworkActivity(std::string sharedKey)
        : sharedKey(std::move(sharedKey))
    {
    }

    const std::string& SharedKey() const { return sharedKey; }
    // Empty while there is no session.
    const std::string& SessionId() const { return sessionId; }
    std::int64_t TimeStamp() const { return timeStamp; }

    // No session, timestamp 0, the given key; pushes.
    void Initialize(std::string key);
    // Timestamp always; key and session only when non-empty; pushes.
    void Update(const std::string& key, const std::string& session, std::int64_t stamp);

    Subscription Subscribe(Observer observer) { return observers.Add(std::move(observer)); }
    void Unsubscribe(Subscription subscription) { observers.Remove(subscription); }

private:
    std::string sharedKey;
    std::string sessionId;
    std::int64_t timeStamp = 0;
    EventList<const NetworkActivity&> observers;
};

// An encoder that follows the session state: rebuilt from the shared key on
// every push, with a "sid" header once a session exists.
template <class T> class RequestEncoderWithNetworkActivity : public IRequestEncoder<T>
{
public:
    using EncoderBuilder = std::function<RequestEncoderPtr<T>(const std::string& sharedKey)>;

    RequestEncoderWithNetworkActivity(std::shared_ptr<NetworkActivity> activity,
                                      EncoderBuilder encoderBuilder)
        : activity(std::move(activity))
        , encoderBuilder(std::move(encoderBuilder))
    {
        if (!this->encoderBuilder)
            throw std::invalid_argument("Value cannot be null. Parameter name: encoderBuilder");
        RebuildEncoder(this->activity.get());
        if (this->activity)
            subscription =
                this->activity->Subscribe([this](const NetworkActivity& act) { RebuildEncoder(&act); });
    }
    ~RequestEncoderWithNetworkActivity() override
    {
        if (activity)
            activity->Unsubscribe(subscription);
    }
    RequestEncoderWithNetworkActivity(const RequestEncoderWithNetworkActivity&) = delete;
    RequestEncoderWithNetworkActivity& operator=(const RequestEncoderWithNetworkActivity&) = delete;

    HttpDataPtr Encode(T& request) override { return encoder->Encode(request); }

    void RebuildEncoder(const NetworkActivity* act)
    {
        if (act == nullptr)
            return;
        encoder = encoderBuilder(act->SharedKey());
        if (!act->SessionId().empty())
            encoder = RequestEncoder::AddHeader<T>(encoder, "sid", act->SessionId());
    }

private:
    std::shared_ptr<NetworkActivity> activity;
    EncoderBuilder encoderBuilder;
    RequestEncoderPtr<T> encoder;
    typename NetworkActivity::Subscription subscription = 0;
};

// Decodes with the shared key current at the moment of decoding.
class ResponseDecoderWithActivity : public IResponseDecoder
{
public:
    using Decompresser = std::function<HttpDataPtr(const std::string& sharedKey, HttpDataPtr data)>;

    ResponseDecoderWithActivity(std::shared_ptr<NetworkActivity> activity, ResponseDecoderPtr deserializer,
                                Decompresser decompresser);
    DecodedDataPtr Decode(HttpDataPtr resData) override;

private:
    std::shared_ptr<NetworkActivity> activity;
    ResponseDecoderPtr deserializer;
    Decompresser decompresser;
};

} // namespace QN::Network
