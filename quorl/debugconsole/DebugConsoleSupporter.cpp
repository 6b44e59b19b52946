/*
 * Starts the debug console in debug mode and fits its canvases to the game's screen. OnStartup
 * runs after the first scene has loaded, initializes the console, adds the application's options
 * and calls Setup, which creates the one supporter. DoSetup then finds the console's root by name,
 * watches its child count to adapt canvases as they appear, and sizes the trigger. The root has to
 * exist by then, or the setup ends with a logged error.
 */
#include "quorl/debugconsole/DebugConsoleSupporter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StartupHooks.h"
#include "engine/rx/FrameSources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "qn/config/BasicConfig.h"
#include "qn/devtools/console/SafeAreaFitter.h"
#include "quorl/debugconsole/DebugConsoleOptions.h"

namespace Quorl
{
namespace
{
// A function-local static, created on first use. It is empty until Setup, and so Instance()
// returns null until then.
std::unique_ptr<DebugConsoleSupporter>& Supporter()
{
    static std::unique_ptr<DebugConsoleSupporter> supporter;
    return supporter;
}

Engine::GameObject* FindRoot(const char* name)
{
    // The persistent scene is searched first, so a root object there wins over one of the same
    // name in a loaded scene. Only root objects are compared, not their children.
    std::vector<Engine::Scene*> scenes{Engine::SceneManager::PersistentScene()};
    for (std::size_t i = 0; i < Engine::SceneManager::SceneCount(); ++i)
        scenes.push_back(Engine::SceneManager::GetSceneAt(i));
    for (Engine::Scene* scene : scenes)
        for (Engine::GameObject* go : scene->RootGameObjects())
            if (go->Name() == name)
                return go;
    return nullptr;
}

} // namespace

void DebugConsoleSupporter::RegisterStartup()
{
    Engine::StartupHooks::RuntimeInitializeOnLoad(Engine::RuntimeInitializeLoadType::AfterSceneLoad,
                                                  &OnStartup);
}

void DebugConsoleSupporter::OnStartup()
{
    const QN::BasicConfig* config = QN::BasicConfig::Instance();
    // A missing configuration counts as debug mode off, and the console is not started.
    if (config == nullptr || !config->IsDebugMode())
        return;
    // Has to come before Setup, which looks for the console's root object by name.
    QN::Console::DebugConsole::Initialize();
    QN::Console::DebugConsole::AddOptionContainer(&DebugConsoleOptions::Current());
    Setup();
}

DebugConsoleSupporter* DebugConsoleSupporter::Instance()
{
    return Supporter().get();
}

void DebugConsoleSupporter::Setup()
{
    Engine::Log::Info("DebugConsoleSupporter Setup begin");
    // Stored before DoSetup runs, so Instance() already returns the new supporter during its
    // setup.
    Supporter() = std::make_unique<DebugConsoleSupporter>();
    Supporter()->DoSetup();
    Engine::Log::Info("DebugConsoleSupporter Setup end");
}

void DebugConsoleSupporter::DoSetup()
{
    Engine::GameObject* found = FindRoot(RootObjectName);
    if (found == nullptr)
    {
        Engine::Log::Error("DebugConsoleSupporter: the console root object \"{}\" is not found",
                           RootObjectName);
        return;
    }
    root = found;
    // At the start and whenever the root's direct children change, adapt the
    // canvases among its active descendants.
    Engine::Rx::ObserveEveryValueChanged(found, [found] { return found->GetTransform()->ChildCount(); })
        .Subscribe(
            [this, found](std::size_t)
            {
                // Visits all active canvases again on each change; SetupCanvas passes over those
                // it has done. A canvas that is inactive now is picked up by a later change of the
                // child count, if it is active then.
                for (auto* scaler : found->GetComponentsInChildren<Engine::UI::CanvasScaler>(false))
                    SetupCanvas(scaler);
            })
        .AddTo(found);
    SetupTriggerSize();
}

void DebugConsoleSupporter::SetupCanvas(Engine::UI::CanvasScaler* canvasScaler)
{
    // Adapting a canvas twice would nest a second safe area inside it and add a second fitter. If
    // the root grows from two children to three, with one canvas each, the two known canvases
    // return here and only the new one is adapted.
    if (std::find(canvasScalerList.begin(), canvasScalerList.end(), canvasScaler) != canvasScalerList.end())
        return;
    canvasScalerList.push_back(canvasScaler);
    canvasScaler->UiScaleMode = Engine::UI::ScaleMode::ScaleWithScreenSize;
    canvasScaler->ReferenceResolution = Resolution;
    // The engine's canvases have one sorting layer; "Default" is it, so
    // there is nothing to set per frame.

    Engine::GameObject* canvas = canvasScaler->GetGameObject();
    Engine::Transform* canvasTransform = canvas->GetTransform();
    // Copied before anything is moved, because moving a child changes the list being walked. The
    // safe area is created afterwards and so is not among the children to be moved into it.
    std::vector<Engine::Transform*> children;
    for (std::size_t i = 0; i < canvasTransform->ChildCount(); ++i)
        children.push_back(canvasTransform->GetChild(i));
    Engine::GameObject* safeArea = Engine::GameObject::Create(SafeAreaObjectName);
    auto* safeRect = safeArea->AddComponent<Engine::UI::RectTransform>();
    safeRect->StretchToParent();
    safeArea->GetTransform()->SetParent(canvasTransform, false);
    // Puts the canvas's former children under the safe area in their old order, so that they are
    // laid out inside it instead of the whole canvas.
    for (Engine::Transform* child : children)
        child->SetParent(safeArea->GetTransform(), false);
    // The fitter sits on the canvas but works on the new panel, which it has to be given here.
    canvas->AddComponent<QN::Console::SafeAreaFitter>()->panel = safeRect;
}

void DebugConsoleSupporter::SetupTriggerSize()
{
    Engine::GameObject* rootObject = root.Get();
    // Null is passed along from step to step, so a missing root, trigger or RectTransform ends in
    // the same log line, and the trigger keeps its size.
    Engine::Transform* trigger =
        rootObject ? rootObject->GetTransform()->FindDescendant(TriggerObjectName) : nullptr;
    auto* rect = trigger ? trigger->GetGameObject()->GetComponent<Engine::UI::RectTransform>() : nullptr;
    if (rect == nullptr)
    {
        Engine::Log::Error("DebugConsoleSupporter: the trigger container \"{}\" is not found",
                           TriggerObjectName);
        return;
    }
    rect->SetSizeDelta(TriggerSize);
}

} // namespace Quorl
