/*
 * Prepares one command for sending: it encodes the request, keeps the body and headers, and logs
 * both with pwd members and the sid header masked. The constructor does all this at once. A
 * standard exception or NetworkException raised on the way is stored in the exception member and
 * not passed on, so a constructed request may still have failed.
 */
#include "framework/network/NetworkRequest.h"

#include <algorithm>
#include <cctype>

#include "engine/json/OrderedJson.h"

#include "devtools/log/QNDebug.h"
#include "framework/network/NetworkLog.h"
#include "framework/network/NetworkManager.h"

namespace QN::Network
{

namespace
{
// Replaces the whole value of a member named exactly pwd, at any depth and even if it is an object
// or array; other values are searched further.
void MaskMember(Engine::OrderedJson& node)
{
    if (node.is_object())
    {
        for (auto it = node.begin(); it != node.end(); ++it)
        {
            if (it.key() == "pwd")
                it.value() = NetworkRequest::Mask;
            else
                MaskMember(it.value());
        }
    }
    else if (node.is_array())
    {
        for (auto& element : node)
            MaskMember(element);
    }
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

std::string NetworkRequest::MaskPassword(const std::string& json)
{
    auto tree = Engine::OrderedJson::parse(json, nullptr, false);
    // Text that doesn't parse can't be searched for pwd, so none of it is returned.
    if (tree.is_discarded())
        return Mask;
    MaskMember(tree);
    return tree.dump();
}

NetworkRequest::NetworkRequest(std::shared_ptr<CommandBase> command,
                               const RequestEncoderPtr<CommandBase::RequestBodyBase>& encoder)
    : currentCommand(std::move(command))
{
    try
    {
        // The required fields must be in place before Encode reads the request.
        currentCommand->Request().SetRequired();
        HttpDataPtr data = encoder->Encode(currentCommand->Request());
        NetworkLog::Format("Request: {0}", MaskPassword(data->ToString()));
        requestBody = data->GetBody();
        auto encodedHeaders = data->GetHeaders();
        headers = encodedHeaders ? *encodedHeaders : HeaderMap{};

        NetworkLog::AddLine();
        NetworkLog::Add("Request");
        NetworkLog::AddLine();
        NetworkLog::Format("URL: {0}", Url());
        for (const auto& [name, value] : headers)
            NetworkLog::Format("{0}: {1}", name, name == "sid" ? std::string(Mask) : value);
        NetworkLog::AddLine();
    }
    catch (const NetworkException& e)
    {
        exception = e;
    }
    catch (const std::exception& e)
    {
        QNDebug::LogError(std::string("request could not be prepared: ") + e.what());
        exception = NetworkException::WithDetail(ClientErrorType::Unknown,
                                                 std::string("request could not be prepared: ") + e.what());
    }
}

std::string NetworkRequest::Url() const
{
    // The finished URL is lower-cased as a whole, so an ApiName of Shop/List ends as shop/list/.
    return Lower(Lower(NetworkManager::BaseApiUrl()) + currentCommand->ApiName() + "/");
}

} // namespace QN::Network
