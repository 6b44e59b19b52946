#pragma once
// The framework's basic configuration asset "QN.Basic.Config": the debug flag
// that switches on the developer features, build information and the key of
// the encrypted save records.
//
// The asset is read from the built-in resources and cached for the run; while
// it cannot be read every lookup tries again, and each distinct failure is
// logged once so processes without the asset are not flooded.
// The environment variable QN_ENCRYPT_HASH_KEY, when set, replaces
// `encryptHashKey` of the loaded resource, so a deployment can keep its own
// key out of the content. In release builds (QUORL_DEVELOPER_FEATURES off:
// CMake's Release and MinSizeRel, the Debian packages) `isDebugMode` is off
// whatever the asset says; development builds take it from the asset.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "qn/config/GpuData.h"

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

    // The cached asset, loaded on first use; nullptr while the resource is
    // missing or malformed (the error is logged naming the file, once per
    // distinct error until a load succeeds), and a later call tries again.
    static BasicConfig* Instance();
    // The asset, or ConfigError naming the resource and what is wrong with it:
    // for start-up and for readers that cannot go on without it.
    static const BasicConfig& Require();
    // Replaces the cached asset for the rest of the run (the debug console's
    // options, tools that take the key from a flag), taken as it is; nullptr
    // drops the cache so the next Instance() reads the resource again.
    static void SetInstance(std::shared_ptr<BasicConfig> config);

    // False in release builds.
    static bool IsDevelopmentBuild();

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
    // Whether the environment override was applied to this record.
    bool environmentApplied = false;

    static inline std::shared_ptr<BasicConfig> instance;

    void ApplyEnvironment();
    static void ReportLoadFailure(const std::string& error);
    static void ForgetLoadFailures();
};

} // namespace QN
