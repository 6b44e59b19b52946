#pragma once
// The touch tracker: turns the engine's touch count into touch-start and
// touch-end events with the start and current position of the one touch.
// A second finger ends the current touch; when one finger remains a new
// touch begins at its position. A touch taken away (cancelled by the system
// or claimed by a developer overlay) still ends with a touch-end event, and
// TouchWasCanceled tells it apart from a lifted finger.
#include <memory>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "qn/core/SingletonComponent.h"

namespace Quorl::Game::Input
{

// The end of a touch: when the finger lifted (Time::Now's clock) and the
// pull (TouchStartPositionDiff, pixels) it held AimLead seconds before.
struct TouchRelease
{
    double Time = 0.0;
    glm::vec2 Pull{0.f};
    bool Canceled = false;
};

class InputManager : public QN::SingletonComponent<InputManager>
{
public:
    // The aim is the pull held this long before the finger lifted, so that
    // the last movement while lifting does not count; a fixed time, so that
    // it does not depend on the frame rate.
    static constexpr double AimLead = 1.0 / 60.0;

    static constexpr std::string_view QualifiedTypeName = "Quorl::Game::Input::InputManager";

    InputManager();
    ~InputManager() override;

    // The registered tracker, created (surviving scene changes) when none exists.
    static InputManager* Acquire();

    bool IsTouching() const { return isTouching; }
    glm::vec2 TouchStartPosition() const { return touchStartPosition; }
    glm::vec2 TouchPosition() const { return touchPosition; }
    // The touch that ended last (or is going on) was taken away, not lifted.
    bool TouchWasCanceled() const { return canceled; }

    // (start.x − now.x, max(start.y − now.y, 0)): only a pull downwards counts.
    glm::vec2 TouchStartPositionDiff() const;
    // The same for where the finger was at `time`.
    glm::vec2 PullAt(double time) const;
    // When the tracked touch's latest event happened.
    double TouchTime() const { return touchTime; }

    // The tracked touch as it ends in this frame (lifted or taken away),
    // readable from the frame's start (also in its fixed steps) until the
    // next frame; none while it goes on or after a second finger ended it.
    std::optional<TouchRelease> ReleaseOfThisFrame() const;

    Engine::Rx::Observable<Engine::Rx::Unit> OnTouchStartAsObservable() const;
    Engine::Rx::Observable<Engine::Rx::Unit> OnTouchEndAsObservable() const;

    // Touches that begin before `time` (Time::Now's clock) are not the game's:
    // they are neither tracked nor told, to their end (a full-screen ad, and
    // a moment after it closes, so a tap meant for the ad never aims).
    void IgnoreTouchesUntil(double time) { ignoreUntil = time; }

    // Ends both streams' subjects; called when the tracker is destroyed.
    void Release();

    // One frame of tracking from the touch count and the single position
    // (the Update step reads them from QN::InputManager).
    // `fingerId` and `time` name the touch and its latest event (−1: none known).
    void Track(bool singleTouch, glm::vec2 singlePosition, bool singleCanceled = false, int fingerId = -1,
               double time = 0.0);

    const char* TypeName() const override { return "InputManager"; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    bool isTouching = false;
    bool canceled = false;
    glm::vec2 touchStartPosition{0.f};
    glm::vec2 touchPosition{0.f};
    int fingerId = -1;
    double ignoreUntil = -1.0;
    int ignoredFinger = -1; // the touch being left out, until it ends
    double touchTime = 0.0;
    std::unique_ptr<Engine::Rx::Subject<Engine::Rx::Unit>> touchStart;
    std::unique_ptr<Engine::Rx::Subject<Engine::Rx::Unit>> touchEnd;
};

} // namespace Quorl::Game::Input
