/*
 * Hands over two lambdas that look the configuration up each time they run, so installing them
 * reads nothing; without a configuration, debug mode is off.
 */
#include "qn/startup/ConfigHooks.h"

#include "qn/config/BasicConfig.h"
#include "qn/log/QNDebug.h"
#include "qn/persistence/SaveRecordStore.h"

namespace QN::Startup
{

void InstallConfigHooks()
{
    QNDebug::SetDebugModeSource(
        []
        {
            const BasicConfig* config = BasicConfig::Instance();
            return config != nullptr && config->IsDebugMode();
        });
    SaveRecordStore::SetKeySource([] { return BasicConfig::Require().EncryptHashKey(); });
}

} // namespace QN::Startup
