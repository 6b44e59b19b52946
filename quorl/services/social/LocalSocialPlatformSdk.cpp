/*
 * Completes initialisation one frame after Init and turns each app activation into a record in the
 * shared event store. The initialized flag links the two: ActivateApp logs and drops the report
 * until the frame callback has set it.
 */
#include "quorl/services/social/LocalSocialPlatformSdk.h"

#include <exception>
#include <string>

#include "engine/app/Application.h"
#include "engine/rx/FrameSources.h"
#include "quorl/services/ServiceLog.h"

namespace Quorl::Services
{

LocalSocialPlatformSdk::LocalSocialPlatformSdk(std::shared_ptr<AnalyticsEventStore> store)
    : store(std::move(store))
{
}

void LocalSocialPlatformSdk::Init(std::function<void()> onInitComplete)
{
    // A weak reference keeps the pending frame from prolonging this object's life; it requires the
    // object to be owned by a shared_ptr.
    std::weak_ptr<LocalSocialPlatformSdk> weak = weak_from_this();
    Engine::Rx::NextFrame().Subscribe(
        [weak, onInitComplete](Engine::Rx::Unit)
        {
            auto self = weak.lock();
            if (!self)
                return;
            // Set before the callback runs, because the callback may call ActivateApp directly and
            // would otherwise be refused.
            self->initialized = true;
            if (!onInitComplete)
                return;
            try
            {
                onInitComplete();
            }
            catch (const std::exception& e)
            {
                LogError(std::string("LocalSocialPlatform: the initialisation callback failed: ") + e.what());
            }
        });
}

void LocalSocialPlatformSdk::ActivateApp()
{
    if (!initialized)
    {
        LogError(
            "LocalSocialPlatform: ActivateApp before the SDK is initialised; the activation is not recorded");
        return;
    }
    AnalyticsEvent event;
    event.Service = ServiceName;
    event.Kind = "activation";
    event.Name = ActivationEventName;
    event.Value = Engine::Application::ProductName();
    store->Append(std::move(event));
}

} // namespace Quorl::Services
