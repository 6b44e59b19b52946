#include "quorl/play/stage/StageMirror.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "quorl/play/stage/Mover.h"

namespace Quorl::Game::Stage
{
namespace
{
void MirrorBelow(Engine::Transform& t)
{
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
    {
        Engine::Transform* child = t.GetChild(i);
        glm::vec3 p = child->LocalPosition();
        p.x = -p.x;
        child->SetLocalPosition(p);
        // The reflection x -> -x turns a rotation (w, x, y, z) into (w, x, -y, -z).
        const glm::quat q = child->LocalRotation();
        child->SetLocalRotation(glm::quat(q.w, q.x, -q.y, -q.z));
        MirrorBelow(*child);
    }
}
} // namespace

void MirrorStage(Engine::Transform& root)
{
    MirrorBelow(root);
    for (Mover* mover : root.GetGameObject()->GetComponentsInChildren<Mover>(true))
        mover->Mirror();
}

} // namespace Quorl::Game::Stage
