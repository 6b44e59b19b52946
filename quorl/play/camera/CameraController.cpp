/*
 * Moves the camera from a late-frame subscription that Initialize starts. Each step measures the
 * ball's squared distance to the goal, updates two flags from it, then closes part of the gap to
 * one of two positions. Initialize needs a non-null ball transform, because it reads the ball's
 * starting position at once.
 */
#include "quorl/play/camera/CameraController.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/rx/FrameSources.h"

namespace Quorl::Game
{
namespace
{
float SquaredDistance(glm::vec3 a, glm::vec3 b)
{
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}
} // namespace

void CameraController::Initialize(Engine::Transform* playerBallTransform, glm::vec3 goalPos)
{
    cameraTransform = GetTransform();
    goalPosition = goalPos;
    ballTransform = playerBallTransform;
    startDiff = SquaredDistance(goalPosition, ballTransform->Position());
    isFollowing = false;
    isFinishing = false;
    Engine::Rx::EveryLateUpdate()
        .Subscribe([this](std::int64_t) { Follow(Engine::Time::DeltaTime()); })
        .AddTo(this);
}

void CameraController::Follow(float deltaTime)
{
    if (!ballTransform)
        return;
    const float toGoal = SquaredDistance(goalPosition, ballTransform->Position());
    // Both sides are squared: a start 10 units away gives 100, so following begins at 50, about
    // 7.07 units.
    if (toGoal <= startDiff * 0.5f)
        isFollowing = true;
    // The finish view while the ball is near the hole; a ball that rolls
    // back out (past a little more than the radius) has the focus again.
    if (finishRadius > 0.f && toGoal <= finishRadius * finishRadius)
        isFollowing = isFinishing = true;
    else if (isFinishing && toGoal > FinishLeave * FinishLeave * finishRadius * finishRadius)
        isFinishing = false;
    if (!isFollowing)
        return;
    // With followSpeed 5 and a 1/60 s frame this is about 0.083; the clamp keeps a frame over 0.2
    // s from overshooting.
    const float t = std::clamp(deltaTime * followSpeed, 0.f, 1.f);
    const glm::vec3 p = cameraTransform->Position();
    const glm::vec3 target = isFinishing ? finishPosition : focusPosition;
    cameraTransform->SetPosition(p + (target - p) * t);
}

void CameraController::Visit(Engine::FieldVisitor& v)
{
    v.Field("followSpeed", followSpeed);
    v.Field("cameraOffSet", cameraOffSet);
}

} // namespace Quorl::Game
