#include "engine/core/Object.h"

#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine
{
namespace
{
std::uint64_t nextInstanceId = 1;

std::unordered_set<std::uint64_t>& LiveObjects()
{
    static std::unordered_set<std::uint64_t> live;
    return live;
}
} // namespace

Object::Object()
    : instanceId(nextInstanceId++)
{
    LiveObjects().insert(instanceId);
}

Object::~Object()
{
    LiveObjects().erase(instanceId);
}

bool Object::IsDestroyDue() const
{
    // The end-of-frame destruction takes requests due at this frame's time.
    return destroyQueued && destroyDueTime <= Time::TimeSinceStart();
}

bool Object::IsAlive(std::uint64_t id)
{
    return LiveObjects().contains(id);
}

Object::ListenerId Object::AddDestroyListener(std::function<void()> listener)
{
    if (destroyed)
    {
        Signal<> late("destroy listener of '" + Name() + "'");
        late.Add(std::move(listener));
        late.Emit();
        return 0;
    }
    return destroyListeners.Add(std::move(listener));
}

void Object::RemoveDestroyListener(ListenerId id)
{
    destroyListeners.Remove(id);
}

void Object::NotifyDestroyed()
{
    LiveObjects().erase(instanceId);
    // Each registered listener runs once.
    if (destroyListeners.Empty())
        return;
    destroyListeners.SetWhat("destroy listener of '" + Name() + "'");
    destroyListeners.EmitAndClear();
}

} // namespace Engine
