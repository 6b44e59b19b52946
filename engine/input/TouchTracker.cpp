/*
 * Collects finger and mouse events as they arrive and turns them into one consistent state per
 * frame. The Finger methods only queue; NextFrame applies the queue in order, updating touches,
 * their phases and their sampled paths, and holds back events that would make a touch begin and
 * end in one frame. Slots tie a device's finger to the small id that touches and paths use, from
 * its down until it ends. Mouse presses, releases and scrolling gather in pending fields that
 * NextFrame hands over and resets.
 */
#include "engine/input/TouchTracker.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

const char* ToString(TouchPhase phase)
{
    switch (phase)
    {
    case TouchPhase::Began:
        return "Began";
    case TouchPhase::Moved:
        return "Moved";
    case TouchPhase::Stationary:
        return "Stationary";
    case TouchPhase::Ended:
        return "Ended";
    case TouchPhase::Canceled:
        return "Canceled";
    }
    // Reached only by a value outside the enum.
    return "?";
}

} // namespace Engine

namespace Engine::InputDetail
{

void TouchTracker::FingerDown(std::int64_t finger, glm::vec2 position, double time)
{
    pending.push_back({EventKind::Down, finger, position, time});
}
void TouchTracker::FingerMove(std::int64_t finger, glm::vec2 position, double time)
{
    pending.push_back({EventKind::Move, finger, position, time});
}
void TouchTracker::FingerUp(std::int64_t finger, glm::vec2 position, double time)
{
    pending.push_back({EventKind::Up, finger, position, time});
}
void TouchTracker::FingerCancel(std::int64_t finger, double time)
{
    // The empty position is never used: a cancelled touch ends where it last was.
    pending.push_back({EventKind::Cancel, finger, {}, time});
}

void TouchTracker::CancelAll()
{
    for (const Slot& s : slots)
        pending.push_back({EventKind::Cancel, s.Finger, {}, AtFrame});
    // Also cancels fingers whose down is still queued and so have no slot yet. The count is fixed
    // up front because the loop appends to the list it walks, and the event is copied because
    // appending may move the storage.
    for (std::size_t i = 0, n = pending.size(); i < n; ++i)
    {
        const Event e = pending[i];
        if (e.Kind == EventKind::Down &&
            std::none_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.Finger == e.Finger; }))
            pending.push_back({EventKind::Cancel, e.Finger, {}, AtFrame});
    }
    for (std::size_t b = 0; b < mouse.Held.size(); ++b)
        if (mouse.Held[b])
            MouseButton(static_cast<int>(b), false, mouse.Position);
}

void TouchTracker::MouseMove(glm::vec2 position)
{
    mouse.Position = position;
}

void TouchTracker::MouseButton(int button, bool down, glm::vec2 position)
{
    mouse.Position = position;
    if (button < 0 || button >= static_cast<int>(mouse.Held.size()))
        return;
    const auto b = static_cast<std::size_t>(button);
    // Only a change of state counts. A press and release between two frames sets both pending
    // flags, so a quick click is still seen although Held is false again.
    if (down && !mouse.Held[b])
        pressedPending[b] = true;
    if (!down && mouse.Held[b])
        releasedPending[b] = true;
    mouse.Held[b] = down;
}

void TouchTracker::MouseScroll(glm::vec2 delta)
{
    // Adds up, so several wheel events in one frame give their sum.
    scrollPending += delta;
}

int TouchTracker::IdOf(std::int64_t finger) const
{
    for (const Slot& s : slots)
        if (s.Finger == finger)
            return s.Id;
    return -1;
}

// Keeps a device id from 0 to 1000 if no slot has it; otherwise takes the lowest free one, so a
// finger numbered 5000 gets 2 while 0 and 1 are held. It also adds the slot, so call it once per
// new touch.
int TouchTracker::NewId(std::int64_t finger)
{
    auto used = [this](int id)
    { return std::any_of(slots.begin(), slots.end(), [id](const Slot& s) { return s.Id == id; }); };
    int id = 0;
    if (finger >= 0 && finger <= 1000 && !used(static_cast<int>(finger)))
        id = static_cast<int>(finger);
    else
        while (used(id))
            ++id;
    slots.push_back({finger, id});
    return id;
}

// The pointer is good only until touches grows or has elements removed.
Touch* TouchTracker::Find(int id)
{
    for (Touch& t : touches)
        if (t.FingerId == id)
            return &t;
    return nullptr;
}

// Gives the last sample at or before the time, without interpolating. With samples at 1.0 and 1.2,
// time 1.1 gives the first position, and so does 0.5. It relies on samples being in time order.
std::optional<glm::vec2> TouchTracker::PositionAt(int id, double time) const
{
    const auto path = std::find_if(paths.begin(), paths.end(), [id](const Path& p) { return p.Id == id; });
    if (path == paths.end() || path->Samples.empty())
        return std::nullopt;
    glm::vec2 at = path->Samples.front().Position;
    for (const TouchSample& sample : path->Samples)
    {
        if (sample.Time > time)
            break;
        at = sample.Position;
    }
    return at;
}

// Adds the touch's latest event to its path. A long touch keeps its first
// sample and the recent ones.
void TouchTracker::Note(const Touch& t)
{
    auto path = std::find_if(paths.begin(), paths.end(), [&](const Path& p) { return p.Id == t.FingerId; });
    if (path == paths.end())
        path = paths.insert(paths.end(), Path{t.FingerId, {}});
    constexpr std::size_t kept = 512;
    if (path->Samples.size() >= kept)
        path->Samples.erase(path->Samples.begin() + 1);
    // At 512 samples the second oldest has just been removed, so the size never passes that limit.
    path->Samples.push_back({t.Time, t.Position});
}

void TouchTracker::NextFrame(double now)
{
    // Touches that ended last frame are gone; the others start stationary.
    std::erase_if(paths,
                  [this](const Path& p)
                  {
                      // Paths are dropped before touches, because this lookup needs last frame's
                      // phase.
                      const Touch* t = Find(p.Id);
                      return !t || t->Phase == TouchPhase::Ended || t->Phase == TouchPhase::Canceled;
                  });
    std::erase_if(touches, [](const Touch& t)
                  { return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled; });
    for (Touch& t : touches)
    {
        t.Phase = TouchPhase::Stationary;
        t.DeltaPosition = glm::vec2(0.f);
    }
    // Held-back events go first, as they are older than the ones queued since.
    std::vector<Event> events = std::move(deferred);
    deferred.clear();
    events.insert(events.end(), pending.begin(), pending.end());
    pending.clear();

    std::vector<std::int64_t> endedFingers;
    for (const Event& e : events)
    {
        // Once a touch has ended this frame, later events of that finger wait a frame.
        if (std::find(endedFingers.begin(), endedFingers.end(), e.Finger) != endedFingers.end())
        {
            // An up followed by a down in one frame ends the touch now and begins a new one in the
            // next frame.
            deferred.push_back(e);
            continue;
        }
        const int id = IdOf(e.Finger);
        Touch* t = id >= 0 ? Find(id) : nullptr;
        // Timed events keep their time (never later than the frame, never
        // before the touch's previous event).
        double time = std::isnan(e.Time) ? now : std::clamp(e.Time, std::min(lastNow, now), now);
        if (t)
            time = std::max(time, t->Time);
        switch (e.Kind)
        {
        case EventKind::Down:
            if (!t)
            {
                Touch& added = touches.emplace_back();
                added.FingerId = NewId(e.Finger);
                added.Position = e.Position;
                added.Phase = TouchPhase::Began;
                added.Time = time;
                Note(touches.back());
                break;
            }
            [[fallthrough]]; // a repeated down is a move
        case EventKind::Move:
            // Moves of unknown fingers, and moves to the same place, change nothing, not even the
            // time. Deltas add up: from x 10 to 14 to 20 gives 10.
            if (t && e.Position != t->Position)
            {
                // A touch that began this frame has no earlier position to move from.
                if (t->Phase != TouchPhase::Began)
                    t->DeltaPosition += e.Position - t->Position;
                t->Position = e.Position;
                t->Time = time;
                if (t->Phase == TouchPhase::Stationary)
                    t->Phase = TouchPhase::Moved;
                Note(*t);
            }
            break;
        case EventKind::Up:
        case EventKind::Cancel:
            if (!t)
                break;
            if (t->Phase == TouchPhase::Began)
            {
                // Seen down this frame: it ends in the next one.
                if (e.Kind == EventKind::Up)
                    t->Position = e.Position;
                // The position is already updated, so when the event is replayed next frame the
                // touch ends there with no further delta.
                deferred.push_back(e);
                break;
            }
            if (e.Kind == EventKind::Up)
            {
                t->DeltaPosition += e.Position - t->Position;
                t->Position = e.Position;
            }
            t->Time = time;
            Note(*t);
            t->Phase = e.Kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            endedFingers.push_back(e.Finger);
            // Frees the id for later fingers, while the touch itself stays listed with its final
            // phase for this frame.
            std::erase_if(slots, [&](const Slot& s) { return s.Finger == e.Finger; });
            break;
        }
    }

    // Set after the loop, which needs the previous frame's time as its lower bound.
    lastNow = now;
    // Each flag is handed over once and then cleared, so a press shows in a single frame.
    mouse.Pressed = pressedPending;
    mouse.Released = releasedPending;
    mouse.ScrollDelta = scrollPending;
    pressedPending = {};
    releasedPending = {};
    scrollPending = glm::vec2(0.f);
}

// Replaces everything with a fresh tracker, so queued events and held buttons vanish without any
// end or release being reported.
void TouchTracker::Clear()
{
    *this = TouchTracker();
}

} // namespace Engine::InputDetail
