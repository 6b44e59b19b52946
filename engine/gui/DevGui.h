#pragma once
// The developer GUI (log viewer, debug console, tuning menus): Dear ImGui
// drawn over the game. Overlays register a draw callback that runs every
// frame between NewFrame and Render and calls ImGui directly. Headless, the
// same callbacks run on a context with no drawing, so overlay logic stays
// testable. Frames start on a DejaVu Sans atlas; the Japanese glyph range is
// merged in on the first frame that shows anything (that one frame is not
// drawn, so no text appears as boxes), which keeps start-up free of
// rasterising thousands of ideographs nobody looks at.
#include <cstdint>
#include <functional>
#include <optional>

#include <glm/glm.hpp>

namespace Engine::Gui
{

struct ScriptedMouse
{
    glm::vec2 Position{0.f}; // window coordinates, origin top left (ImGui's)
    bool Down = false;
};

struct DevGui
{
    using CallbackId = std::uint64_t;
    // Lower order draws first (and so lies below later windows).
    static CallbackId AddDrawCallback(std::function<void()> draw, int order = 0);
    static void RemoveDrawCallback(CallbackId id);

    // True while an ImGui context exists (from Start, or the first frame with a draw callback).
    static bool IsActive();
    // True once the Japanese glyphs are in the atlas.
    static bool HasJapaneseGlyphs();
    // True when the frames are drawn to a window (false headless).
    static bool IsDrawing();
    // ImGui wants the mouse (a pointer over one of its windows): game input should ignore it.
    static bool WantsPointer();
    // A point (pixels, origin bottom left) lies over one of the GUI's
    // windows of the last frame. Touches that begin there are the GUI's:
    // the game does not see them (Input::SetOverlayClaim).
    static bool Covers(glm::vec2 pixels);
    static bool WantsKeyboard();

    // Overrides the mouse ImGui sees each frame (tests); nullopt gives it
    // back. While the input module plays a scripted timeline, its first
    // finger is the mouse.
    static void SetScriptedMouse(std::optional<ScriptedMouse> mouse);

    // Runs one GUI frame: backends' NewFrame, callbacks, Render, draw. The
    // module calls it from a Render hook; tests may call it headless.
    static void RunFrame();

    // Creates the context for the open window (or headless) / destroys it.
    static void Start();
    static void Stop();
    // Registers the module: the Render hook starts the context on the first
    // frame that has a draw callback, then runs the GUI frame; Stop at shutdown.
    static void Register();
};

} // namespace Engine::Gui
