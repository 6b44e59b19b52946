/*
 * Answers each query afresh from the engine's touch count and touch list, keeping no state of its
 * own.
 */
#include "qn/input/QNInputManager.h"

#include "engine/input/Input.h"

namespace QN
{

bool InputManager::IsSingleTap()
{
    return Engine::Input::TouchCount() == 1;
}

bool InputManager::IsDoubleTap()
{
    return Engine::Input::TouchCount() == 2;
}

bool InputManager::IsMultiTap()
{
    // Overlaps with IsDoubleTap: two touches satisfy both.
    return Engine::Input::TouchCount() > 1;
}

bool InputManager::IsBeganSingleTap()
{
    // The count is tested first so that touch 0 exists when it is read. Further touches do not
    // matter here, unlike in IsSingleTap.
    return Engine::Input::TouchCount() > 0 && Engine::Input::GetTouch(0).Phase == Engine::TouchPhase::Began;
}

bool InputManager::IsEndSingleTap()
{
    return Engine::Input::TouchCount() > 0 && Engine::Input::GetTouch(0).Phase == Engine::TouchPhase::Ended;
}

bool InputManager::IsCanceledSingleTap()
{
    return Engine::Input::TouchCount() > 0 &&
           Engine::Input::GetTouch(0).Phase == Engine::TouchPhase::Canceled;
}

glm::vec2 InputManager::SinglePosition()
{
    // A real touch can also lie at (0, 0), so callers that must tell the two apart ask IsSingleTap
    // first.
    return IsSingleTap() ? Engine::Input::GetTouch(0).Position : glm::vec2(0.f);
}

float InputManager::DoubleDistance()
{
    if (!IsDoubleTap())
        return 0.f;
    return glm::distance(Engine::Input::GetTouch(0).Position, Engine::Input::GetTouch(1).Position);
}

} // namespace QN
