#pragma once
// Draws the LogViewer over the game with the developer GUI while it is shown:
// the list of logs (one 150 × 80 button per log) on the left, the shown log's
// report on the right with its colour tags as colours, and the "Reset" and
// "Close" buttons in the bottom right corner.
//
// Install() once at start-up (the application does, in debug builds of the
// run); the overlay draws whatever LogViewer::Instance() holds.
#include <string_view>

#include <glm/vec2.hpp>

namespace QN
{

class LogViewer;

struct LogViewerOverlay
{
    // Registers the draw callback with the developer GUI (once).
    static void Install();
    static void Uninstall();

    // The buttons' rectangles (top-left origin, GUI pixels) for a screen size.
    struct ButtonRect
    {
        glm::vec2 position;
        glm::vec2 size;
    };
    static ButtonRect ResetButton(glm::vec2 screen)
    {
        return {{screen.x - 80.f, screen.y - 80.f}, {78.f, 38.f}};
    }
    static ButtonRect CloseButton(glm::vec2 screen)
    {
        return {{screen.x - 80.f, screen.y - 40.f}, {78.f, 38.f}};
    }
    static constexpr glm::vec2 LogButtonSize{150.f, 80.f};

    // One GUI pass for `viewer` (called by the installed callback).
    static void Draw(LogViewer& viewer);
};

} // namespace QN
