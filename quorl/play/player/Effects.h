#pragma once
// Effect objects (particle bursts under an object) played from their start.
#include <glm/glm.hpp>

namespace Engine
{
class GameObject;
}

namespace Quorl::Game::Player
{

// Moves `effect` to `position`, switches it off and on again and restarts
// every particle system in it.
void PlayEffectAt(Engine::GameObject* effect, glm::vec3 position);

} // namespace Quorl::Game::Player
