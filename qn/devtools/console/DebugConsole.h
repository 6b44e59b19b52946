#pragma once
// The in-game debug console: a trigger button that opens a panel of options
// grouped by category, drawn with the developer GUI over the game.
//
// In the scene it is a persistent root object (RootObjectName) holding a
// canvas with the panel's rectangle and the trigger container
// (TriggerObjectName), whose size is the trigger button's size in pixels
// and which sits in the top left corner of the panel.
//
// Options come from option containers (added and removed as one) and from
// single actions. Categories are listed in the order they first appear;
// within one, options by sort priority and then in the order given.
#include <functional>
#include <string>
#include <vector>

#include "qn/devtools/console/ConsoleOption.h"

namespace Engine
{
class GameObject;
}
namespace Engine::UI
{
class RectTransform;
}

namespace QN::Console
{

class DebugConsole
{
public:
    static constexpr const char* RootObjectName = "QNDebugConsole";
    static constexpr const char* CanvasObjectName = "QNDebugConsoleCanvas";
    static constexpr const char* PanelObjectName = "QNDebugConsolePanel";
    static constexpr const char* TriggerObjectName = "QNDebugConsoleTrigger";

    // Creates the root object tree (once) and hooks the overlay into the
    // developer GUI.
    static void Initialize();
    static bool IsInitialized();
    // Removes the root object and the overlay (tests, shutdown).
    static void Shutdown();

    static void AddOptionContainer(OptionContainer* container);
    static void RemoveOptionContainer(OptionContainer* container);
    static bool HasOptionContainer(const OptionContainer* container);
    static void AddAction(std::string name, std::function<void()> action, std::string category,
                          int sortPriority);

    // Every option now listed, grouped and sorted as the panel shows them.
    struct Category
    {
        std::string name;
        std::vector<ConsoleOption> options;
    };
    static std::vector<Category> Categories();
    // Runs the action option of that display name in that category; false when there is none.
    static bool Press(const std::string& category, const std::string& displayName);

    static bool IsOpen();
    static void SetOpen(bool open);

    // While `covered()` holds the console draws nothing (another full-screen
    // overlay, such as the log viewer, is open).
    static void SetCoveredBy(std::function<bool()> covered);

    // One GUI pass (the installed callback calls it).
    static void Draw();
};

} // namespace QN::Console
