#include "engine/physics/native/StepBroadphase.h"

namespace Engine::Physics
{
namespace
{

// The broadphase's stage lists: a proxy is put first in the list of the
// stage it was last updated in.
void Unlink(btDbvtProxy* proxy, btDbvtProxy*& list)
{
    if (proxy->links[0])
        proxy->links[0]->links[1] = proxy->links[1];
    else
        list = proxy->links[1];
    if (proxy->links[1])
        proxy->links[1]->links[0] = proxy->links[0];
}

void LinkFirst(btDbvtProxy* proxy, btDbvtProxy*& list)
{
    proxy->links[0] = nullptr;
    proxy->links[1] = list;
    if (list)
        list->links[0] = proxy;
    list = proxy;
}

} // namespace

// For a proxy in the dynamic tree whose new box lies inside its leaf the
// general update counts the call, finds the leaf needs no change (no tree
// change, no new pairs) and moves the proxy to the current stage's list:
// that, and nothing else, is done here.
void StepBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher)
{
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    if (proxy->stage != STAGECOUNT)
    {
        ATTRIBUTE_ALIGNED16(const btDbvtVolume) box = btDbvtVolume::FromMM(aabbMin, aabbMax);
        if (proxy->leaf->volume.Contain(box) && Intersect(proxy->leaf->volume, box))
        {
            ++m_updates_call;
            Unlink(proxy, m_stageRoots[proxy->stage]);
            proxy->m_aabbMin = aabbMin;
            proxy->m_aabbMax = aabbMax;
            proxy->stage = m_stageCurrent;
            LinkFirst(proxy, m_stageRoots[m_stageCurrent]);
            return;
        }
    }
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
}

} // namespace Engine::Physics
