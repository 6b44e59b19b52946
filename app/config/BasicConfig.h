#pragma once
// The framework's basic configuration asset "QN.Basic.Config": the debug flag
// that switches on the developer features, build information and the key of
// the encrypted save records.
//
// The asset is read once from the built-in resources and cached for the run.
// The environment variable QN_ENCRYPT_HASH_KEY, when set, replaces
// `encryptHashKey`, so a deployment can keep its own key out of the content.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/config/GpuData.h"
#include "engine/core/FieldVisitor.h"

namespace QN
{

// The asset is missing or unreadable; the message names the resource and the file.
class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class BasicConfig
{
public:
    static constexpr const char* ConfigName = "QN.Basic.Config";
    static constexpr const char* EncryptHashKeyVariable = "QN_ENCRYPT_HASH_KEY";

    // The cached asset, loaded on first use. Throws ConfigError naming the
    // resource when it is missing or malformed; a later call tries again.
    static const BasicConfig& Instance();
    // Replaces the cached asset for the rest of the run (the debug console's
    // options, tools that take the key from a flag); nullptr drops the cache
    // so the next Instance() reads the resource again.
    static void SetInstance(std::shared_ptr<const BasicConfig> config);

    // Reads a config asset file as Instance() does, environment override included.
    static BasicConfig LoadFile(const std::string& path);

    const std::vector<GpuData>& IOSGpuList() const { return iOSGpuList; }
    const std::vector<GpuData>& AndroidGpuList() const { return androidGpuList; }
    bool IsProduction() const { return isProduction; }
    bool IsSandBox() const { return isSandBox; }
    bool IsDebugMode() const { return isDebugMode; }
    const std::string& BuildVersion() const { return buildVersion; }
    const std::string& EncryptHashKey() const { return encryptHashKey; }
    const std::string& BuildNumber() const { return buildNumber; }

    // Editor-side setters, for building a record in code.
    void SetIsDebugMode(bool value) { isDebugMode = value; }
    void SetEncryptHashKey(std::string value) { encryptHashKey = std::move(value); }
    void SetBuildVersion(std::string value) { buildVersion = std::move(value); }
    void SetBuildNumber(std::string value) { buildNumber = std::move(value); }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("iOSGpuList", iOSGpuList);
        v.Field("androidGpuList", androidGpuList);
        v.Field("isProduction", isProduction);
        v.Field("isSandBox", isSandBox);
        v.Field("isDebugMode", isDebugMode);
        v.Field("buildVersion", buildVersion);
        v.Field("encryptHashKey", encryptHashKey);
        v.Field("buildNumber", buildNumber);
    }

private:
    std::vector<GpuData> iOSGpuList;
    std::vector<GpuData> androidGpuList;
    bool isProduction = false;
    bool isSandBox = false;
    bool isDebugMode = false;
    std::string buildVersion;
    std::string encryptHashKey;
    std::string buildNumber;
};

} // namespace QN
