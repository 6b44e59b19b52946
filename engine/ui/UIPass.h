#pragma once
// The UI pass: every enabled canvas in sort order, its graphics in tree
// order, batched by texture and clip. Runs as a Render hook after the scene.
namespace Engine::UI
{

struct UIPass
{
    static void Render();
    // Registers the UI components, the pointer dispatch (BeforeUpdate) and the pass.
    static void Register();
};

} // namespace Engine::UI
