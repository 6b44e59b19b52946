#pragma once
// One prepared request: completed, encoded once and kept, so that retries
// re-send exactly the same bytes.
#include <memory>
#include <optional>
#include <string>

#include "qn/network/CommandBase.h"
#include "qn/network/HeaderMap.h"
#include "qn/network/RequestEncoder.h"

namespace QN::Network
{

class NetworkRequest
{
public:
    // Completes and encodes the command's request and writes the request log.
    // Failures end up in Exception(), never thrown.
    NetworkRequest(std::shared_ptr<CommandBase> command,
                   const RequestEncoderPtr<CommandBase::RequestBodyBase>& encoder);

    const Bytes& Body() const { return requestBody; }
    const HeaderMap& Headers() const { return headers; }
    void SetHeaders(HeaderMap value) { headers = std::move(value); }
    const std::optional<NetworkException>& Exception() const { return exception; }
    // Base address and ApiName, lower-cased, with a closing "/".
    std::string Url() const;

private:
    std::shared_ptr<CommandBase> currentCommand;
    Bytes requestBody;
    HeaderMap headers;
    std::optional<NetworkException> exception;
};

} // namespace QN::Network
