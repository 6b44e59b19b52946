#pragma once
// Whether the client connects, which deployment environment it talks to,
// how long it waits and how often it retries. A configuration asset named
// "QN.Network.Config".
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ConfigAsset.h"
#include "engine/core/FieldVisitor.h"
#include "qn/network/NetworkType.h"

namespace QN::Network
{

class NetworkConfig : public Engine::ConfigAsset<NetworkConfig>
{
public:
    static constexpr const char* ConfigName = "QN.Network.Config";
    // Environment settings that override the asset: the initial shared key
    // (so the deployment secret need not live in the content files) and the
    // reported platform number.
    static constexpr const char* InitialSharedKeyVariable = "QN_NETWORK_INITIAL_SHARED_KEY";
    static constexpr const char* PlatformVariable = "QN_NETWORK_PLATFORM";

    class NetworkTypeSettings
    {
    public:
        NetworkTypeSettings() = default;
        NetworkTypeSettings(::QN::Network::NetworkType type, ::QN::Network::ProtocolType protocol,
                            std::string host, std::string initialKey)
            : networkType(type)
            , protocolType(protocol)
            , hostName(std::move(host))
            , initialSharedKey(std::move(initialKey))
        {
        }

        ::QN::Network::NetworkType NetworkType() const { return networkType; }
        ::QN::Network::ProtocolType ProtocolType() const { return protocolType; }
        const std::string& HostName() const { return hostName; }
        const std::string& InitialSharedKey() const { return initialSharedKey; }

        void Visit(Engine::FieldVisitor& v)
        {
            v.Field("networkType", networkType);
            v.Field("protocolType", protocolType);
            v.Field("hostName", hostName);
            v.Field("initialSharedKey", initialSharedKey);
        }

    private:
        ::QN::Network::NetworkType networkType = ::QN::Network::NetworkType::VM;
        ::QN::Network::ProtocolType protocolType = ::QN::Network::ProtocolType::Http;
        std::string hostName;
        std::string initialSharedKey;
    };

    // Serialised fields, as edited.
    bool isConnectServer = true;
    ::QN::Network::NetworkType networkType = ::QN::Network::NetworkType::VM;
    std::vector<NetworkTypeSettings> settingList;
    float timeoutSeconds = 0.0f;
    int retryCount = 0;
    // Ceiling of a decompressed response body in bytes; a larger one fails
    // with FailedDecompress instead of exhausting memory.
    int maxDecompressedSize = 16 * 1024 * 1024;
    // Commands that may wait in the queue, the running one included; one
    // more is refused through its error event instead of piling up.
    int maxQueuedCommands = 64;

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("isConnectServer", isConnectServer);
        v.Field("networkType", networkType);
        v.Field("settingList", settingList);
        v.Field("timeoutSeconds", timeoutSeconds);
        v.Field("retryCount", retryCount);
        v.Field("maxDecompressedSize", maxDecompressedSize);
        v.Field("maxQueuedCommands", maxQueuedCommands);
    }

    bool IsConnectServer() const { return isConnectServer; }
    ::QN::Network::NetworkType Type() const { return networkType; }
    // The first entry of settingList for networkType; none when there is none.
    const NetworkTypeSettings* CurrentNetworkSettings() const;
    std::optional<::QN::Network::ProtocolType> ProtocolType() const;
    std::optional<std::string> HostName() const;
    // The environment variable when set, else the current entry's key.
    std::optional<std::string> InitialSharedKey() const;
    float TimeoutSeconds() const { return timeoutSeconds; }
    int RetryCount() const { return retryCount; }
    std::size_t MaxDecompressedSize() const
    {
        return maxDecompressedSize > 0 ? static_cast<std::size_t>(maxDecompressedSize) : 0;
    }
    std::size_t MaxQueuedCommands() const
    {
        return maxQueuedCommands > 0 ? static_cast<std::size_t>(maxQueuedCommands) : 1;
    }
    // "{Protocol}://{host}/", the scheme's name keeping its capital letter.
    std::optional<std::string> InitialApiUrl() const;
    // This desktop build reports Others (-1) unless QN_NETWORK_PLATFORM says
    // otherwise.
    int Platform() const;
    // The machine's model name, cut before its first "." and without spaces.
    std::string Device() const;
    static std::string DeviceFromModelName(const std::string& modelName);
    void Initialize() const { currentSettingList.reset(); }

private:
    mutable std::optional<NetworkTypeSettings> currentSettingList;
};

} // namespace QN::Network
