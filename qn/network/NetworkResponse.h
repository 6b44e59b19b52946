#pragma once
// One received response: the result code checked, the body verified and
// decoded into the command's response record, the failure (if any) kept.
#include <memory>
#include <optional>
#include <string>

#include "qn/network/CommandBase.h"
#include "qn/network/HttpData.h"
#include "qn/network/NetworkResponseKeys.h"
#include "qn/network/ResponseDecoder.h"

namespace QN::Network
{

class NetworkResponse
{
public:
    static constexpr const char* HashKey = NetworkResponseKeys::HashKey;
    static constexpr const char* ResultKey = NetworkResponseKeys::ResultKey;

    // `errorText` is the transport's error text (empty when none).
    // `onBreakSharedKey` runs before decoding when the result's level is
    // BreakSharedKey, so that the body is decoded with the initial key.
    NetworkResponse(std::shared_ptr<CommandBase> command, const ResponseDecoderPtr& decoder,
                    ReceivedResponse response, const std::string& errorText,
                    const std::function<void()>& onBreakSharedKey);

    const std::optional<NetworkException>& Exception() const { return exception; }

    // A 32-bit decimal integer with optional sign and surrounding white space.
    static std::optional<int> ParseResult(const std::string& text);

private:
    std::optional<NetworkException> exception;
};

} // namespace QN::Network
