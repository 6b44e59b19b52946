/*
 * Applies the key, session and timestamp of a reply to the shared session state, pushes the result
 * to subscribers, and decodes replies with the key held at that moment. Observers run after the
 * fields are written, so an encoder rebuilt by the push sees the new key and session together.
 */
#include "qn/network/NetworkActivity.h"

namespace QN::Network
{

void NetworkActivity::Initialize(std::string key)
{
    sessionId.clear();
    timeStamp = 0;
    sharedKey = std::move(key);
    observers.Invoke(*this);
}

void NetworkActivity::Update(const std::string& key, const std::string& session, std::int64_t stamp)
{
    timeStamp = stamp;
    // An empty key or session leaves the current value alone: Update("", "", 50) changes the
    // timestamp and nothing else.
    if (!key.empty())
        sharedKey = key;
    if (!session.empty())
        sessionId = session;
    observers.Invoke(*this);
}

ResponseDecoderWithActivity::ResponseDecoderWithActivity(std::shared_ptr<NetworkActivity> activity,
                                                         ResponseDecoderPtr deserializer,
                                                         Decompresser decompresser)
    : activity(std::move(activity))
    , deserializer(std::move(deserializer))
    , decompresser(std::move(decompresser))
{
    if (!this->activity)
        throw std::invalid_argument("Value cannot be null. Parameter name: activity");
    if (!this->deserializer)
        throw std::invalid_argument("Value cannot be null. Parameter name: deserializer");
    if (!this->decompresser)
        throw std::invalid_argument("Value cannot be null. Parameter name: decompresser");
}

DecodedDataPtr ResponseDecoderWithActivity::Decode(HttpDataPtr resData)
{
    auto act = activity;
    auto fn = decompresser;
    // The lambda reads the key when it runs, so it follows key changes.
    return ResponseDecorder::ComposeRight(deserializer,
                                          [act, fn](HttpDataPtr x) { return fn(act->SharedKey(), x); })
        ->Decode(std::move(resData));
}

} // namespace QN::Network
