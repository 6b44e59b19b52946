/*
 * Drops marks behind the ball by watching its position and measuring from the last mark.
 * Initialize stores the ball's transform and the settings and must run first. Its subscription
 * then calls CreateTrail, which parents each mark to this object, so MarkCount is simply the child
 * count.
 */
#include "game/player/PlayerTrail.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/rx/FrameSources.h"
#include "game/player/PlayerBall.h"
#include "game/player/PlayerBallSettings.h"

namespace Quorl::Game::Player
{

void PlayerTrail::Initialize(PlayerBall* playerBall, PlayerBallSettings* playerBallSettings)
{
    ballTransform = playerBall->GetTransform();
    settings = playerBallSettings;
    prePosition = ballTransform->Position();
    // The callback keeps using the raw settings pointer, so the settings must outlive this
    // component; AddTo ends the watch along with it.
    Engine::Rx::ObserveEveryValueChanged(this, [t = ballTransform] { return t->Position(); })
        .Subscribe(
            [this](glm::vec3 p)
            {
                const glm::vec3 d = p - prePosition;
                // Compares squared lengths, which saves a root: an interval of 0.25 gives a mark
                // after 0.5 units. One long jump still leaves a single mark, at its end.
                if (glm::dot(d, d) >= settings->TrailInterval())
                {
                    prePosition = p;
                    CreateTrail(p, settings);
                }
            })
        .AddTo(this);
}

void PlayerTrail::CreateTrail(glm::vec3 pos, PlayerBallSettings* playerBallSettings)
{
    Engine::Prefab* prefab = playerBallSettings->TrailSphereObjectPrefab().Get();
    if (!prefab)
        return; // logged by the load
    if (Engine::GameObject* mark = prefab->Instantiate(GetTransform()))
        mark->GetTransform()->SetPosition(pos);
}

std::size_t PlayerTrail::MarkCount() const
{
    return GetTransform()->ChildCount();
}

} // namespace Quorl::Game::Player
