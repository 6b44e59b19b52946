#include "engine/core/Object.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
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

LiveSet& LiveObjects()
{
    static LiveSet live;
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
    ListenerId id = nextListenerId++;
    if (destroyed)
    {
        if (listener)
            listener();
        return id;
    }
    destroyListeners.emplace_back(id, std::move(listener));
    return id;
}

void Object::RemoveDestroyListener(ListenerId id)
{
    std::erase_if(destroyListeners, [id](const auto& entry) { return entry.first == id; });
}

void Object::NotifyDestroyed()
{
    LiveObjects().erase(instanceId);
    // Listeners may add or remove listeners; each registered one runs once.
    auto listeners = std::move(destroyListeners);
    destroyListeners.clear();
    for (auto& [id, listener] : listeners)
    {
        if (!listener)
            continue;
        try
        {
            listener();
        }
        catch (const std::exception& e)
        {
            Log::Error("Exception in destroy listener of '{}': {}", Name(), e.what());
        }
        catch (...)
        {
            Log::Error("Exception in destroy listener of '{}': unknown exception", Name());
        }
    }
}

} // namespace Engine
