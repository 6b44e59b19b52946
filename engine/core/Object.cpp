#include "engine/core/Object.h"

#include <algorithm>
#include <vector>

#include "engine/core/Time.h"

namespace Engine
{
namespace
{
std::uint64_t nextInstanceId = 1;

// One flag per instance id ever handed out (ids count up from 1): marking an
// object dead neither searches nor frees.
class LiveSet
{
public:
    void insert(std::uint64_t id)
    {
        if (id >= flags.size())
            flags.resize(std::max<std::size_t>(id + 1, flags.size() * 2));
        flags[id] = true;
    }
    void erase(std::uint64_t id)
    {
        if (id < flags.size())
            flags[id] = false;
    }
    bool contains(std::uint64_t id) const { return id < flags.size() && flags[id]; }

private:
    std::vector<bool> flags;
};

// Never destroyed: objects kept in the world until exit are destroyed after
// function-local statics.
LiveSet& LiveObjects()
{
    static LiveSet* live = new LiveSet();
    return *live;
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
