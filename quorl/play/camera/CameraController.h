#pragma once
// The stage camera: stays at the stage's camera position until the ball has
// come within 1/√2 of its starting distance to the goal, then glides to the
// focus position (each frame closing frame time × followSpeed of the gap);
// with a finish view set, once the ball is within its radius of the goal it
// glides on to the finish view (the hole and the last merge close up),
// back to the focus if the ball rolls out past FinishLeave times the radius.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Engine
{
class Transform;
}

namespace Quorl::Game
{

class CameraController : public Engine::Component
{
public:
    void SetFocusPosition(glm::vec3 pos) { focusPosition = pos; }
    glm::vec3 FocusPosition() const { return focusPosition; }
    // The finish view and how near the goal (world units) the ball must be
    // for it; a radius of 0 leaves the camera at the focus.
    void SetFinish(glm::vec3 position, float radius)
    {
        finishPosition = position;
        finishRadius = radius;
    }
    bool IsFinishing() const { return isFinishing; }
    static constexpr float FinishLeave = 1.2f;
    void Initialize(Engine::Transform* playerBallTransform, glm::vec3 goalPos);

    bool IsFollowing() const { return isFollowing; }
    float StartDiff() const { return startDiff; }
    float FollowSpeed() const { return followSpeed; }

    // One late-frame step (also the stream's handler).
    void Follow(float deltaTime);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "CameraController"; }

private:
    float followSpeed = 5.f;
    glm::vec3 cameraOffSet{0.f};
    glm::vec3 focusPosition{0.f};
    Engine::Transform* cameraTransform = nullptr;
    Engine::Transform* ballTransform = nullptr;
    glm::vec3 goalPosition{0.f};
    float startDiff = 0.f;
    bool isFollowing = false;
    glm::vec3 finishPosition{0.f};
    float finishRadius = 0.f;
    bool isFinishing = false;
};

} // namespace Quorl::Game
