/*
 * Runs whole engine frames at a set frame time for tests.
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
    for (int i = 0; i < frames; ++i)
        FrameLoop::RunFrame(frameTime);
}

bool FrameRunner::StepUntil(const std::function<bool()>& done, int maxFrames)
{
    // The condition is first asked after a frame, so one that already holds still costs a frame;
    // with maxFrames at 0 it is not asked.
    for (int i = 0; i < maxFrames; ++i)
    {
        FrameLoop::RunFrame(frameTime);
        if (done())
            return true;
    }
    return false;
}

} // namespace Engine::Testing
