#pragma once
// Steps engine frames headless in tests, without the application's CLI:
//
//     Engine::Testing::FrameRunner runner;        // fresh world, time 0
//     auto* go = Engine::GameObject::Create("Ball");
//     runner.Step(3);                              // three frames of 1/60 s
//
// The constructor and the destructor reset the world (FrameLoop::ResetWorld).
#include <functional>

namespace Engine::Testing
{

class FrameRunner
{
public:
    explicit FrameRunner(float frameTime = 1.f / 60.f);
    ~FrameRunner();
    FrameRunner(const FrameRunner&) = delete;
    FrameRunner& operator=(const FrameRunner&) = delete;

    void Step(int frames = 1);
    // Steps until `done` holds after a frame; false when it still fails after maxFrames.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);

    float FrameTime() const { return frameTime; }
    void SetFrameTime(float seconds) { frameTime = seconds; }

private:
    float frameTime;
};

} // namespace Engine::Testing
