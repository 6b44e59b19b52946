/*
 * Enters two components into the component registry, each under the same string that its TypeName
 * returns.
 */
#include "devtools/device/BuildVersionText.h"
#include "devtools/device/DevSettings.h"
#include "engine/core/ComponentRegistry.h"

namespace QN
{

void RegisterDeviceComponents()
{
    Engine::ComponentRegistry::Register<BuildVersionText>("BuildVersionText");
    Engine::ComponentRegistry::Register<EncodePngFromCamera>("EncodePngFromCamera");
}

} // namespace QN
