// Fuzzes the response side of the network client: result header, signature
// check, gunzip, decryption and JSON reading, as NetworkResponse runs them.
//
// Input layout: two bytes (big-endian) giving the length of a header block of
// "Name: value" lines, the header block, then the body bytes. An empty
// header block stands for a response without a header map.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "qn/config/BasicConfig.h"
#include "qn/network/Commands.h"
#include "qn/network/NetworkActivity.h"
#include "qn/network/NetworkManager.h"
#include "qn/network/NetworkResponse.h"

using namespace QN::Network;

namespace
{
const std::string SharedKey = "0123456789abcdef0123456789ABCDEFwxyz";

bool Setup()
{
    auto basic = std::make_shared<QN::BasicConfig>();
    basic->SetIsDebugMode(true); // exercise the logging paths too
    basic->SetEncryptHashKey("fuzz-record-key-0123");
    QN::BasicConfig::SetInstance(basic);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = Setup();
    (void)ready;
    if (size < 2)
        return 0;
    const std::size_t headerLength = std::min<std::size_t>((data[0] << 8) | data[1], size - 2);
    const std::string headerText(reinterpret_cast<const char*>(data + 2), headerLength);
    ReceivedResponse response;
    response.Body.assign(data + 2 + headerLength, data + size);
    if (!headerText.empty())
    {
        HeaderMap headers;
        std::size_t start = 0;
        while (start < headerText.size())
        {
            std::size_t end = headerText.find('\n', start);
            if (end == std::string::npos)
                end = headerText.size();
            const std::string line = headerText.substr(start, end - start);
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos)
                headers.Set(line.substr(0, colon), line.substr(colon + 2));
            start = end + 1;
        }
        response.Headers = std::move(headers);
    }

    auto activity = std::make_shared<NetworkActivity>(SharedKey);
    auto decoder = NetworkManager::BuildDecoder(activity, 1024 * 1024);
    auto command = std::make_shared<GateOpen>();
    NetworkResponse result(command, decoder, std::move(response), (size & 1) ? "" : "transport error",
                           [&] { activity->Initialize(SharedKey); });
    // Every outcome is a value: a decoded record or an exception of a known type.
    if (result.Exception())
    {
        const int type = static_cast<int>(result.Exception()->ClientErrorType());
        if (type < 0 || type > 13)
            std::abort();
    }
    else if (command->ResponseData() == nullptr)
    {
        std::abort();
    }
    return 0;
}
