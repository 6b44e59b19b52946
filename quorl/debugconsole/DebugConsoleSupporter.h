#pragma once
// Start-up code of the debug console (debug mode only): initialises it,
// lists the application's options, and adapts the console's canvases to
// phone screens: scaling to a 432 × 768 reference, the panel kept inside the
// safe area (under a "SafeAre" child), and a 72 × 72 trigger.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Object.h"
#include "qn/devtools/console/DebugConsole.h"

namespace Engine
{
class GameObject;
}
namespace Engine::UI
{
class CanvasScaler;
}

namespace Quorl
{

class DebugConsoleSupporter
{
public:
    static constexpr const char* RootObjectName = QN::Console::DebugConsole::RootObjectName;
    static constexpr const char* TriggerObjectName = QN::Console::DebugConsole::TriggerObjectName;
    static constexpr const char* CanvasLayerName = "Default";
    static constexpr const char* SafeAreaObjectName = "SafeAre";
    static constexpr float UIScale = 2.5f;
    static constexpr glm::vec2 Resolution{432.f, 768.f};
    static constexpr glm::vec2 TriggerSize{72.f, 72.f};

    // Registers the start-up entry that runs after the first scene has loaded.
    static void RegisterStartup();
    // The start-up entry: nothing unless debug mode is on.
    static void OnStartup();
    static void Setup();
    // The supporter made by Setup (nullptr before).
    static DebugConsoleSupporter* Instance();

    const std::vector<Engine::UI::CanvasScaler*>& CanvasScalerList() const { return canvasScalerList; }

private:
    void DoSetup();
    void SetupCanvas(Engine::UI::CanvasScaler* canvasScaler);
    void SetupTriggerSize();

    Engine::WeakRef<Engine::GameObject> root;
    std::vector<Engine::UI::CanvasScaler*> canvasScalerList;
};

} // namespace Quorl
