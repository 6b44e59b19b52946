#include "engine/core/ActivationBatch.h"

#include "engine/core/detail/World.h"

namespace Engine
{

ActivationBatch::ActivationBatch()
{
    ++Detail::GetWorld().BatchDepth;
}

ActivationBatch::~ActivationBatch()
{
    auto& w = Detail::GetWorld();
    if (--w.BatchDepth > 0)
        return;
    // Objects queued while the batch was open, in order; objects destroyed in
    // the meantime are skipped. Callbacks may queue more (not batched now).
    auto queued = std::move(w.BatchQueue);
    w.BatchQueue.clear();
    GameObject* previous = nullptr;
    for (GameObject* go : queued)
    {
        if (go == previous)
            continue;
        previous = go;
        if (!go->IsDestroyed())
            Detail::Lifecycle::RefreshTreeNow(go);
    }
}

} // namespace Engine
