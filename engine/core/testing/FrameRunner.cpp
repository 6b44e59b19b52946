/*
 * Steps the frame loop for tests, passing the stored frame time on each call, so a changed time
 * counts from the next Step or StepUntil.
 */
#include "engine/core/testing/FrameRunner.h"

#include "engine/core/FrameLoop.h"

namespace Engine::Testing
{

FrameRunner::FrameRunner(float seconds)
    : frameTime(seconds)
{
    FrameLoop::ResetWorld();
}

FrameRunner::~FrameRunner()
{
    FrameLoop::ResetWorld();
}

void FrameRunner::Step(int frames)
{
    FrameLoop::RunFrames(frames, frameTime);
}

bool FrameRunner::StepUntil(const std::function<bool()>& done, int maxFrames)
{
    return FrameLoop::RunFramesUntil(done, frameTime, maxFrames);
}

} // namespace Engine::Testing
