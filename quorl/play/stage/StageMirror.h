#pragma once
// Mirrors a built stage left to right (x -> -x) before its first frame:
// every object below the root gets its local x position negated and its
// rotation reflected, and the parts that move mirror their motion. Shapes
// stay as they are (the course's pieces are symmetric boxes, cylinders and
// spheres), so the physics sees the mirrored course, not a negative scale.
namespace Engine
{
class Transform;
}

namespace Quorl::Game::Stage
{

void MirrorStage(Engine::Transform& root);

} // namespace Quorl::Game::Stage
