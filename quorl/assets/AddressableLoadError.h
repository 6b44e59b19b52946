#pragma once
// The error a failed addressable load travels with: what the addressable
// system reported (address, file and cause), or that the load was cancelled.
#include <stdexcept>
#include <string>

namespace Quorl::Common
{

class AddressableLoadError : public std::runtime_error
{
public:
    AddressableLoadError(std::string address, const std::string& message)
        : std::runtime_error(message)
        , address(std::move(address))
    {
    }

    const std::string& Address() const { return address; }

private:
    std::string address;
};

} // namespace Quorl::Common
