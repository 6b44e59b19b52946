#pragma once
// Turns the touches of each frame back into a timeline (--record FILE), so a
// session can be played again with --input and gives the same touches frame
// by frame: same fingers, positions, phases and deltas.
//
// An entry is written for every frame where a touch began, moved, ended or
// was cancelled; frames where every finger stayed put add nothing.
#include <cstdint>
#include <vector>

#include "engine/input/InputTimeline.h"
#include "engine/input/Touch.h"

namespace Engine
{

class InputRecorder
{
public:
    // The touches of `frame` (frames increasing), as Input::Touches() gives them.
    void Capture(std::int64_t frame, const std::vector<Touch>& touches);

    const InputTimeline& Timeline() const { return timeline; }
    void Clear();

private:
    InputTimeline timeline;
    // Where each finger was last written, while it is down.
    std::vector<TimelineTouch> down;
};

} // namespace Engine
