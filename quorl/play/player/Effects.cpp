/*
 * Replays one effect object at a new place, restarting its particle systems after the object is
 * active again; a null effect is ignored.
 */
#include "quorl/play/player/Effects.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

namespace Quorl::Game::Player
{

void PlayEffectAt(Engine::GameObject* effect, glm::vec3 position)
{
    if (!effect)
        return;
    effect->GetTransform()->SetPosition(position);
    effect->SetActive(false);
    effect->SetActive(true);
    for (Engine::ParticleSystem* particles : effect->GetComponentsInChildren<Engine::ParticleSystem>())
        particles->Restart();
}

} // namespace Quorl::Game::Player
