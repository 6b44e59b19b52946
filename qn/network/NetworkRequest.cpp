#include "qn/network/NetworkRequest.h"

#include <algorithm>
#include <cctype>

#include "qn/log/QNDebug.h"
#include "qn/network/NetworkLog.h"
#include "qn/network/NetworkManager.h"
#include "qn/network/SecretMask.h"

namespace QN::Network
{

namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

NetworkRequest::NetworkRequest(std::shared_ptr<CommandBase> command,
                               const RequestEncoderPtr<CommandBase::RequestBodyBase>& encoder)
    : currentCommand(std::move(command))
{
    try
    {
        currentCommand->Request().SetRequired();
        HttpDataPtr data = encoder->Encode(currentCommand->Request());
        NetworkLog::Format("Request: {0}", MaskSecrets(data->ToString()));
        requestBody = data->GetBody();
        auto encodedHeaders = data->GetHeaders();
        headers = encodedHeaders ? *encodedHeaders : HeaderMap{};

        NetworkLog::AddLine();
        NetworkLog::Add("Request");
        NetworkLog::AddLine();
        NetworkLog::Format("URL: {0}", Url());
        for (const auto& [name, value] : headers)
            NetworkLog::Format("{0}: {1}", name, IsSecretName(name) ? std::string(SecretMask) : value);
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
    return Lower(Lower(NetworkManager::BaseApiUrl()) + currentCommand->ApiName() + "/");
}

} // namespace QN::Network
