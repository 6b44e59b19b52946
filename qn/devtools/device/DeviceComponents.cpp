/*
 * Registers the two component classes by name; `ExportPackageSettings` is no `Engine::Component`
 * and is not among them.
 */
#include "engine/core/ComponentRegistry.h"
#include "qn/devtools/device/BuildVersionText.h"
#include "qn/devtools/device/DevSettings.h"

namespace QN
{

void RegisterDeviceComponents()
{
    Engine::ComponentRegistry::Register<BuildVersionText>("BuildVersionText");
    Engine::ComponentRegistry::Register<EncodePngFromCamera>("EncodePngFromCamera");
}

} // namespace QN
