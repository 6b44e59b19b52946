#pragma once
// The scene pass: every enabled camera in ascending depth draws the enabled
// mesh renderers it can see (opaque first, then transparent back to front),
// blob shadows, particles and 3D labels. Runs as a Render frame hook; the UI
// and developer GUI passes hook in after it (see RenderOrder).
#include "engine/render/GraphicsDevice.h"

namespace Engine
{

// Orders of the Render-phase hooks.
struct RenderOrder
{
    static constexpr int Scene = 0;
    static constexpr int UI = 100;
    static constexpr int Gui = 200;
    static constexpr int Screenshot = 900;
};

struct RenderPipeline
{
    // Draws the scene into the current device (BeginFrame included).
    static void RenderScene();
    // Draw calls of the frame so far; between frames, of the whole last frame (every pass).
    static const FrameStats& LastFrameStats();
    // Registers the render components, the "Texture2D" asset type and the
    // Render hooks (scene, screenshots).
    static void Register();
};

} // namespace Engine
