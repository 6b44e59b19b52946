/*
 * Reduces the engine's touch list to one tracked touch and tells its start and end through two
 * subjects. Each frame Update first leaves out a touch that began before ignoreUntil, then passes
 * the single touch, if there is one, to Track, which keeps the positions and fires the events. The
 * pull methods work from the start position Track stored, so they mean something only once a touch
 * has begun.
 */
#include "quorl/play/input/InputManager.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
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

// Start (100, 500) and now (130, 380) give (-30, 120); with now.y at 560 the y part is max(-60, 0)
// = 0.
glm::vec2 InputManager::TouchStartPositionDiff() const
{
    return {touchStartPosition.x - touchPosition.x, std::max(touchStartPosition.y - touchPosition.y, 0.f)};
}

glm::vec2 InputManager::PullAt(double time) const
{
    // Falls back to the last tracked position when no finger is known or the engine has no
    // position for that time.
    const glm::vec2 at = fingerId >= 0
                             ? Engine::Input::TouchPositionAt(fingerId, time).value_or(touchPosition)
                             : touchPosition;
    return {touchStartPosition.x - at.x, std::max(touchStartPosition.y - at.y, 0.f)};
}

std::optional<TouchRelease> InputManager::ReleaseOfThisFrame() const
{
    const auto& touches = Engine::Input::Touches();
    // The list must hold exactly one touch, and it must be the finger Track already follows; a
    // touch that was never tracked gives no release.
    if (!isTouching || fingerId < 0 || touches.size() != 1 || touches.front().FingerId != fingerId)
        return std::nullopt;
    const Engine::Touch& touch = touches.front();
    if (touch.Phase != Engine::TouchPhase::Ended && touch.Phase != Engine::TouchPhase::Canceled)
        return std::nullopt;
    // A lift at 2.000 s takes the pull held at about 1.983 s.
    return TouchRelease{touch.Time, PullAt(touch.Time - AimLead),
                        canceled || touch.Phase == Engine::TouchPhase::Canceled};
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
    // Dropping the subjects makes a second Release do nothing; streams asked for later are
    // default-constructed ones.
    touchStart.reset();
    touchEnd.reset();
}

void InputManager::Track(bool singleTouch, glm::vec2 singlePosition, bool singleCanceled, int finger,
                         double time)
{
    if (singleTouch)
    {
        if (!isTouching)
        {
            isTouching = true;
            canceled = false;
            touchPosition = singlePosition;
            // Where the finger went down, also when it moved again before this
            // frame (a slow frame takes in several of its events at once).
            touchStartPosition = finger >= 0
                                     ? Engine::Input::TouchPositionAt(finger, -1.0).value_or(singlePosition)
                                     : singlePosition;
            fingerId = finger;
            // Positions and finger are set before the event, so a subscriber can read them inside
            // its handler.
            if (touchStart)
                touchStart->OnNext(Engine::Rx::Unit{});
        }
        touchPosition = singlePosition;
        touchTime = time;
        // Once set, the flag holds until the next touch begins, so it can still be read after the
        // end event.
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
    const auto& touches = Engine::Input::Touches();
    // A touch that began while touches were not the game's stays out to its end.
    if (!isTouching && !touches.empty())
    {
        const Engine::Touch& t = touches.front();
        if (t.Phase == Engine::TouchPhase::Began && Engine::Time::Now() < ignoreUntil)
            ignoredFinger = t.FingerId;
    }
    // While one finger is left out no other is tracked either, and the frame in which it ends is
    // skipped too, so its end never reaches Track.
    if (ignoredFinger >= 0)
    {
        const bool gone = std::none_of(touches.begin(), touches.end(),
                                       [this](const Engine::Touch& t)
                                       {
                                           return t.FingerId == ignoredFinger &&
                                                  t.Phase != Engine::TouchPhase::Ended &&
                                                  t.Phase != Engine::TouchPhase::Canceled;
                                       });
        if (gone)
            ignoredFinger = -1;
        return;
    }
    const bool single = QN::InputManager::IsSingleTap();
    Track(single, QN::InputManager::SinglePosition(), QN::InputManager::IsCanceledSingleTap(),
          single ? touches.front().FingerId : -1, single ? touches.front().Time : Engine::Time::Now());
}

void InputManager::OnDestroy()
{
    Release();
    SingletonComponent::OnDestroy();
}

} // namespace Quorl::Game::Input
