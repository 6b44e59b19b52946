/*
 * Supplies the shared configuration record and adjusts it once for the environment and the build
 * type. Instance() hands out the cached record or null, Require() turns null into a ConfigError
 * with the cause, and LoadFile() builds a separate record from a path. SetInstance() puts a
 * ready-made record in the cache.
 */
#include "app/config/BasicConfig.h"

#include <cstdlib>

#include "engine/assets/Resources.h"
#include "engine/json/JsonUtility.h"

namespace QN
{

void BasicConfig::ApplyEnvironment()
{
    // The flag belongs to the record, so values changed after the first access are not overwritten
    // by later ones.
    if (environmentApplied)
        return;
    environmentApplied = true;
    // A variable that is set but empty counts as not set and leaves the asset's key in place.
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
    BasicConfig* config = Engine::ConfigAsset<BasicConfig>::Instance();
    if (config != nullptr)
        config->ApplyEnvironment();
    return config;
}

const BasicConfig& BasicConfig::Require()
{
    if (BasicConfig* config = Instance())
        return *config;
    // Instance() gives no reason for a null result, so the resource is loaded again here to obtain
    // the error text.
    std::string error;
    if (!Engine::Resources::Load<BasicConfig>(ConfigName, error))
        throw ConfigError(std::string("configuration resource \"") + ConfigName +
                          "\" cannot be loaded, and the application needs it to start: " + error);
    // Loaded between the two calls (another reader); take it.
    return *Instance();
}

void BasicConfig::SetInstance(std::shared_ptr<BasicConfig> config)
{
    // Marks the record as already adjusted, so that Instance() keeps the key and debug flag its
    // caller chose.
    if (config)
        config->environmentApplied = true;
    Engine::ConfigAsset<BasicConfig>::SetInstance(std::move(config));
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
        // Read and parse failures alike become a ConfigError that names both the asset and the
        // path.
        throw ConfigError(std::string("configuration asset \"") + ConfigName + "\" (" + path +
                          ") cannot be read: " + e.what());
    }
    config.ApplyEnvironment();
    return config;
}

} // namespace QN
