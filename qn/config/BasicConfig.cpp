#include "qn/config/BasicConfig.h"

#include <cstdlib>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/json/JsonUtility.h"

namespace QN
{

namespace
{

// Failures already logged since the last successful load.
std::set<std::string>& LoggedFailures()
{
    static std::set<std::string> logged;
    return logged;
}

} // namespace

void BasicConfig::ReportLoadFailure(const std::string& error)
{
    if (LoggedFailures().insert(error).second)
        Engine::Resources::LogError(error);
}

void BasicConfig::ForgetLoadFailures()
{
    LoggedFailures().clear();
}

void BasicConfig::ApplyEnvironment()
{
    if (environmentApplied)
        return;
    environmentApplied = true;
    if (const char* key = std::getenv(EncryptHashKeyVariable); key != nullptr && *key != '\0')
        encryptHashKey = key;
    // Release builds never carry the developer features, whatever the asset says.
    if (!IsDevelopmentBuild())
        isDebugMode = false;
}

bool BasicConfig::IsDevelopmentBuild()
{
    return QUORL_DEVELOPMENT_BUILD != 0;
}

BasicConfig* BasicConfig::Instance()
{
    if (!instance)
    {
        std::string error;
        instance = Engine::Resources::Load<BasicConfig>(ConfigName, error);
        if (!instance)
        {
            ReportLoadFailure(error);
            return nullptr;
        }
        // A later failure (after the cache is dropped) is news again.
        ForgetLoadFailures();
    }
    instance->ApplyEnvironment();
    return instance.get();
}

const BasicConfig& BasicConfig::Require()
{
    if (BasicConfig* config = Instance())
        return *config;
    std::string error;
    if (!Engine::Resources::Load<BasicConfig>(ConfigName, error))
        throw ConfigError(std::string("configuration resource \"") + ConfigName +
                          "\" cannot be loaded, and the application needs it to start: " + error);
    // Loaded between the two calls (another reader); take it.
    return *Instance();
}

void BasicConfig::SetInstance(std::shared_ptr<BasicConfig> config)
{
    if (config)
        config->environmentApplied = true;
    instance = std::move(config);
}

BasicConfig BasicConfig::LoadFile(const std::string& path)
{
    BasicConfig config;
    try
    {
        Engine::JsonUtility::FromJsonOverwrite(Engine::Resources::ReadFile(path), config);
    }
    catch (const std::exception& e)
    {
        throw ConfigError(std::string("configuration asset \"") + ConfigName + "\" (" + path +
                          ") cannot be read: " + e.what());
    }
    config.ApplyEnvironment();
    return config;
}

} // namespace QN
