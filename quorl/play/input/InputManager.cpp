#include "quorl/play/input/InputManager.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "qn/input/QNInputManager.h"

namespace Quorl::Game::Input
{

InputManager::InputManager()
    : touchStart(std::make_unique<Engine::Rx::Subject<Engine::Rx::Unit>>())
    , touchEnd(std::make_unique<Engine::Rx::Subject<Engine::Rx::Unit>>())
{
}

InputManager::~InputManager() = default;

InputManager* InputManager::Acquire()
{
    if (auto* existing = Instance())
        return existing;
    return CreateInstance();
}

glm::vec2 InputManager::TouchStartPositionDiff() const
{
    return {touchStartPosition.x - touchPosition.x, std::max(touchStartPosition.y - touchPosition.y, 0.f)};
}

Engine::Rx::Observable<Engine::Rx::Unit> InputManager::OnTouchStartAsObservable() const
{
    return touchStart ? touchStart->AsObservable() : Engine::Rx::Observable<Engine::Rx::Unit>();
}

Engine::Rx::Observable<Engine::Rx::Unit> InputManager::OnTouchEndAsObservable() const
{
    return touchEnd ? touchEnd->AsObservable() : Engine::Rx::Observable<Engine::Rx::Unit>();
}

void InputManager::Release()
{
    if (touchStart)
        touchStart->OnCompleted();
    if (touchEnd)
        touchEnd->OnCompleted();
    touchStart.reset();
    touchEnd.reset();
}

void InputManager::Track(bool singleTouch, glm::vec2 singlePosition, bool singleCanceled)
{
    if (singleTouch)
    {
        if (!isTouching)
        {
            isTouching = true;
            canceled = false;
            touchPosition = singlePosition;
            touchStartPosition = singlePosition;
            if (touchStart)
                touchStart->OnNext(Engine::Rx::Unit{});
        }
        touchPosition = singlePosition;
        canceled = canceled || singleCanceled;
        return;
    }
    if (isTouching)
    {
        isTouching = false;
        if (touchEnd)
            touchEnd->OnNext(Engine::Rx::Unit{});
    }
}

void InputManager::Update()
{
    Track(QN::InputManager::IsSingleTap(), QN::InputManager::SinglePosition(),
          QN::InputManager::IsCanceledSingleTap());
}

void InputManager::OnDestroy()
{
    Release();
    SingletonComponent::OnDestroy();
}

} // namespace Quorl::Game::Input
