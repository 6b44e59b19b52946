#include "engine/core/ActivationBatch.h"

#include <unordered_set>

#include "engine/core/Transform.h"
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
    // Objects queued while the batch was open; a tree is refreshed from its
    // topmost queued object only (that covers the objects below it), in queue
    // order. Objects destroyed in the meantime are skipped. Callbacks may
    // queue more; those are not batched any more.
    auto queued = std::move(w.BatchQueue);
    w.BatchQueue.clear();
    std::unordered_set<GameObject*> pending(queued.begin(), queued.end());
    for (GameObject* go : queued)
    {
        if (!pending.contains(go) || go->IsDestroyed())
            continue;
        bool coveredByAncestor = false;
        for (Transform* t = go->GetTransform()->Parent(); t && !coveredByAncestor; t = t->Parent())
            coveredByAncestor = pending.contains(t->GetGameObject());
        if (coveredByAncestor)
            continue;
        pending.erase(go);
        Detail::Lifecycle::RefreshTreeNow(go);
    }
}

} // namespace Engine
