#include "qn/network/NetworkResponse.h"

#include <cctype>
#include <charconv>

#include "engine/core/EscapedText.h"
#include "qn/network/NetworkLog.h"

namespace QN::Network
{

std::optional<int> NetworkResponse::ParseResult(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    // A 32-bit decimal with at most one sign: "+-5" and "-+0" are not numbers.
    const bool hasSign = begin < end && (text[begin] == '+' || text[begin] == '-');
    if (begin + hasSign == end || !std::isdigit(static_cast<unsigned char>(text[begin + hasSign])))
        return std::nullopt;
    if (text[begin] == '+')
        ++begin; // the parser below takes a minus sign only
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end)
        return std::nullopt;
    return value;
}

NetworkResponse::NetworkResponse(std::shared_ptr<CommandBase> command, const ResponseDecoderPtr& decoder,
                                 ReceivedResponse response, const std::string& errorText,
                                 const std::function<void()>& onBreakSharedKey)
{
    const bool hasHeaders = response.Headers.has_value();
    if (!hasHeaders)
    {
        exception = NetworkException::WithDetail(
            ClientErrorType::WWW, errorText.empty() ? "no response" : "no response: " + errorText);
        return;
    }
    // The transport failed part way (closed mid-body, over the size limit, a
    // refused redirect, timed out): what arrived is not the answer, so that
    // failure is reported as it is, not as a header or signature fault of the
    // partial body.
    if (!errorText.empty())
    {
        NetworkLog::Error(errorText);
        exception = NetworkException::WithDetail(ClientErrorType::WWW, errorText);
        return;
    }
    HttpDataPtr data = HttpData::Share(HttpData::FromWWW(std::move(response)));

    const auto headers = data->GetHeaders();
    const auto result = headers->Find(ResultKey);
    const auto number = result ? ParseResult(*result) : std::nullopt;
    if (!number)
        exception = NetworkException::WithDetail(
            ClientErrorType::InvalidResponseHeader,
            result ? "result header " + std::string(ResultKey) + " is not a 32-bit integer: \"" +
                         Engine::EscapedText(*result) + "\""
                   : "response has no " + std::string(ResultKey) + " header");
    else if (*number != 0)
        exception = NetworkException(*number);

    if (exception && exception->ErrorLevel() == ErrorLevel::BreakSharedKey && onBreakSharedKey)
        onBreakSharedKey();

    try
    {
        DecodedDataPtr decoded = decoder->Decode(data);
        command->SetResponseBody(*decoded);
    }
    catch (const NetworkException& e)
    {
        exception = e;
    }
    catch (const std::exception& e)
    {
        exception = NetworkException::WithDetail(ClientErrorType::Unknown,
                                                 std::string("response could not be read: ") + e.what());
    }

    if (exception && command->ResponseBase())
        exception->SetMessage(command->ResponseBase()->Message());
}

} // namespace QN::Network
