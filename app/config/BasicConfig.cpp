#include "app/config/BasicConfig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/json/JsonUtility.h"

namespace QN
{
namespace
{

std::shared_ptr<const BasicConfig>& Cached()
{
    static std::shared_ptr<const BasicConfig> instance;
    return instance;
}

// Built-in resources folder: QUORL_RESOURCES_DIR, else content/Resources
// under the working directory.
std::filesystem::path ResourceFile(const char* name)
{
    const char* dir = std::getenv("QUORL_RESOURCES_DIR");
    std::filesystem::path root = dir != nullptr && *dir != '\0' ? dir : "content/Resources";
    return root / (std::string(name) + ".json");
}

} // namespace

BasicConfig BasicConfig::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ConfigError(std::string("configuration resource \"") + ConfigName +
                          "\" was not found (looked for " + path +
                          "); the application needs it to start: restore the file or set "
                          "QUORL_RESOURCES_DIR to the folder that holds it");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BasicConfig config;
    try
    {
        config = Engine::JsonUtility::FromJson<BasicConfig>(text);
    }
    catch (const std::exception& e)
    {
        throw ConfigError(std::string("configuration resource \"") + ConfigName + "\" (" + path +
                          ") cannot be read: " + e.what());
    }
    if (const char* key = std::getenv(EncryptHashKeyVariable); key != nullptr && *key != '\0')
        config.encryptHashKey = key;
    return config;
}

const BasicConfig& BasicConfig::Instance()
{
    auto& cached = Cached();
    if (!cached)
        cached = std::make_shared<const BasicConfig>(LoadFile(ResourceFile(ConfigName).string()));
    return *cached;
}

void BasicConfig::SetInstance(std::shared_ptr<const BasicConfig> config)
{
    Cached() = std::move(config);
}

} // namespace QN
