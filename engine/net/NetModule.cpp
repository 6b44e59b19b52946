/*
 * Ties web request polling to the module life cycle: Init installs the hook, and Shutdown undoes
 * it before aborting what is still running.
 */
#include "engine/net/NetModule.h"

#include <optional>

#include "engine/core/FrameHooks.h"
#include "engine/core/Module.h"
#include "engine/net/WebRequest.h"

namespace Engine::NetModule
{

namespace
{
// Filled by Init and emptied by Shutdown, so a Shutdown without an Init, or a second one, removes
// nothing.
std::optional<FrameHooks::HookId> pollHook;
}

void Register()
{
    Modules::Register({.Name = "net",
                       .Init =
                           []
                       {
                           // Early in BeforeUpdate so completions are seen by this frame's Update.
                           pollHook = FrameHooks::Add(FramePhase::BeforeUpdate, &WebRequest::PollAll, -100);
                       },
                       .Shutdown =
                           []
                       {
                           if (pollHook)
                               FrameHooks::Remove(*pollHook);
                           pollHook.reset();
                           WebRequest::AbortAll();
                       },
                       .Order = -50});
}

} // namespace Engine::NetModule
