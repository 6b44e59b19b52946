#pragma once
// Plugs the app shell into the engine: the component types of the scenes and
// service templates (scene loader, loading view, scene components, sound),
// the start-up data's asset type and the start-up hook. Call once before
// App::Run (tests: before loading scenes or templates).
namespace Quorl
{

void RegisterAppShellTypes();
// RegisterAppShellTypes(), the gameplay's components, its stage reloads
// through the scene loader, and the start-up hook.
void RegisterAppShell();

} // namespace Quorl
