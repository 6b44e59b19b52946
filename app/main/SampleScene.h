#pragma once
// A small scene built in code that shows the frame loop working: a few
// objects orbit a centre and report where they are once a second.
namespace Quorl
{

inline constexpr const char* SampleSceneName = "CodeSample";

// Registers the scene builder under SampleSceneName.
void RegisterSampleScene();

} // namespace Quorl
