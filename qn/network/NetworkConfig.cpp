/*
 * Answers questions about the deployment environment from the settings entry that matches
 * networkType, with environment variables taking precedence for the initial key and the platform
 * number. The entry found is cached and shared by the getters for protocol, host, key and address.
 * Initialize drops that cache, so it has to run after networkType or settingList changes.
 */
#include "qn/network/NetworkConfig.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace QN::Network
{

std::string ToString(NetworkType type)
{
    switch (type)
    {
    case NetworkType::VM:
        return "VM";
    case NetworkType::Dev:
        return "Dev";
    case NetworkType::Test:
        return "Test";
    case NetworkType::QualityAssurance:
        return "QualityAssurance";
    case NetworkType::Staging:
        return "Staging";
    case NetworkType::Production:
        return "Production";
    }
    return std::to_string(static_cast<int>(type));
}

std::string ToString(ProtocolType type)
{
    switch (type)
    {
    case ProtocolType::Http:
        return "Http";
    case ProtocolType::Https:
        return "Https";
    }
    return std::to_string(static_cast<int>(type));
}

const NetworkConfig::NetworkTypeSettings* NetworkConfig::CurrentNetworkSettings() const
{
    // The cache holds a copy of the entry, and a returned pointer is valid until Initialize resets
    // it. A failed search caches nothing, so the next call searches again.
    if (!currentSettingList)
        for (const auto& entry : settingList)
            if (entry.NetworkType() == networkType)
            {
                currentSettingList = entry;
                break;
            }
    return currentSettingList ? &*currentSettingList : nullptr;
}

std::optional<ProtocolType> NetworkConfig::ProtocolType() const
{
    if (const auto* s = CurrentNetworkSettings())
        return s->ProtocolType();
    return std::nullopt;
}

std::optional<std::string> NetworkConfig::HostName() const
{
    if (const auto* s = CurrentNetworkSettings())
        return s->HostName();
    return std::nullopt;
}

std::optional<std::string> NetworkConfig::InitialSharedKey() const
{
    // A variable set to an empty string counts as unset.
    if (const char* fromEnvironment = std::getenv(InitialSharedKeyVariable);
        fromEnvironment != nullptr && *fromEnvironment != '\0')
        return std::string(fromEnvironment);
    if (const auto* s = CurrentNetworkSettings())
        return s->InitialSharedKey();
    return std::nullopt;
}

std::optional<std::string> NetworkConfig::InitialApiUrl() const
{
    const auto* s = CurrentNetworkSettings();
    if (s == nullptr)
        return std::nullopt;
    // The host goes in unchanged, so one that ends in a slash would give two.
    return ToString(s->ProtocolType()) + "://" + s->HostName() + "/";
}

int NetworkConfig::Platform() const
{
    if (const char* text = std::getenv(PlatformVariable); text != nullptr && *text != '\0')
    {
        int value = 0;
        const std::string_view view(text);
        auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
        // The whole text must be a number that fits an int: "12" gives 12, while "12x" or " 12"
        // falls through to Others.
        if (ec == std::errc() && end == view.data() + view.size())
            return value;
    }
    return static_cast<int>(PlatformType::Others);
}

std::string NetworkConfig::DeviceFromModelName(const std::string& modelName)
{
    // Without a dot, find returns npos and substr keeps the whole name. "Model X.2" becomes
    // "ModelX".
    std::string name = modelName.substr(0, modelName.find('.'));
    std::erase(name, ' ');
    return name;
}

std::string NetworkConfig::Device() const
{
    std::string model;
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    if (!in || !std::getline(in, model) || model.empty())
        model = "Linux PC";
    return DeviceFromModelName(model);
}

} // namespace QN::Network
