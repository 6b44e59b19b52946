// The console's start-up: only in debug mode, canvases adapted once each
// with their children under "SafeAre", the trigger sized, and the overlay's
// trigger opening the panel on the headless developer GUI.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/gui/DevGui.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "qn/config/BasicConfig.h"
#include "qn/devtools/console/DebugConsole.h"
#include "qn/devtools/console/SafeAreaFitter.h"
#include "quorl/debugconsole/DebugConsoleOptions.h"
#include "quorl/debugconsole/DebugConsoleSupporter.h"

namespace
{

using QN::Console::DebugConsole;
using Quorl::DebugConsoleSupporter;

// Looks among the roots of the persistent scene and returns null when the console has not been
// built, which one test relies on.
Engine::GameObject* FindRoot()
{
    for (auto* go : Engine::SceneManager::PersistentScene()->RootGameObjects())
        if (go->Name() == DebugConsole::RootObjectName)
            return go;
    return nullptr;
}

// Runs each test in debug mode and shuts the console down afterwards, so every test can go through
// start-up again.
class ConsoleSetupTest : public ::testing::Test
{
protected:
    void SetUp() override { SetDebugMode(true); }
    void TearDown() override
    {
        DebugConsole::Shutdown();
        QN::BasicConfig::SetInstance(nullptr);
    }
    void SetDebugMode(bool on)
    {
        // Installs a new configuration each time, so a test can call this again to override the
        // choice made in SetUp.
        auto config = std::make_shared<QN::BasicConfig>();
        config->SetIsDebugMode(on);
        QN::BasicConfig::SetInstance(config);
    }
    Engine::Testing::FrameRunner runner;
};

TEST_F(ConsoleSetupTest, NothingRunsWithDebugModeOff)
{
    SetDebugMode(false);
    DebugConsoleSupporter::OnStartup();
    EXPECT_FALSE(DebugConsole::IsInitialized());
    EXPECT_EQ(FindRoot(), nullptr);
}

TEST_F(ConsoleSetupTest, CanvasChildrenMoveUnderSafeAreAndTheTriggerIsSized)
{
    DebugConsoleSupporter::OnStartup();
    ASSERT_TRUE(DebugConsole::IsInitialized());
    Engine::GameObject* root = FindRoot();
    ASSERT_NE(root, nullptr);
    auto* canvas = root->GetTransform()->GetChild(0);
    ASSERT_EQ(canvas->ChildCount(), 1u);
    Engine::Transform* safe = canvas->GetChild(0);
    EXPECT_EQ(safe->GetGameObject()->Name(), "SafeAre");
    // The panel and the trigger were the canvas's own children. Both must now sit one level deeper
    // in their former order, since sibling order decides what is drawn on top.
    ASSERT_EQ(safe->ChildCount(), 2u);
    EXPECT_EQ(safe->GetChild(0)->GetGameObject()->Name(), DebugConsole::PanelObjectName);
    Engine::GameObject* trigger = safe->GetChild(1)->GetGameObject();
    EXPECT_EQ(trigger->Name(), DebugConsole::TriggerObjectName);
    EXPECT_EQ(trigger->GetComponent<Engine::UI::RectTransform>()->SizeDelta(), glm::vec2(72.f, 72.f));
    auto* scaler = canvas->GetGameObject()->GetComponent<Engine::UI::CanvasScaler>();
    EXPECT_EQ(scaler->ReferenceResolution, glm::vec2(432.f, 768.f));
    EXPECT_EQ(scaler->UiScaleMode, Engine::UI::ScaleMode::ScaleWithScreenSize);
    auto* fitter = canvas->GetGameObject()->GetComponent<QN::Console::SafeAreaFitter>();
    ASSERT_NE(fitter, nullptr);
    // The fitter sits on the canvas but drives the inserted object, so everything moved under it
    // follows the safe area together.
    EXPECT_EQ(fitter->panel, safe->GetGameObject()->GetComponent<Engine::UI::RectTransform>());

    // Frames later the canvas is not adapted again.
    runner.Step(3);
    // Adapting twice would wrap the children in another layer and list the canvas a second time;
    // the counts here rule out both.
    EXPECT_EQ(canvas->ChildCount(), 1u);
    EXPECT_EQ(DebugConsoleSupporter::Instance()->CanvasScalerList().size(), 1u);
}

TEST_F(ConsoleSetupTest, ACanvasThatAppearsLaterIsAdaptedWithAllItsChildren)
{
    DebugConsoleSupporter::OnStartup();
    Engine::GameObject* root = FindRoot();
    ASSERT_NE(root, nullptr);
    // Built outside the console first, with its children in place, and attached only when
    // complete, so the supporter meets a finished canvas in a later frame.
    auto* late = Engine::GameObject::Create("LateCanvas");
    late->AddComponent<Engine::UI::RectTransform>();
    late->AddComponent<Engine::UI::Canvas>();
    late->AddComponent<Engine::UI::CanvasScaler>();
    for (const char* name : {"A", "B", "C"})
    {
        auto* child = Engine::GameObject::Create(name);
        child->AddComponent<Engine::UI::RectTransform>();
        child->GetTransform()->SetParent(late->GetTransform(), false);
    }
    late->GetTransform()->SetParent(root->GetTransform(), false);
    runner.Step(2);
    ASSERT_EQ(late->GetTransform()->ChildCount(), 1u);
    Engine::Transform* safe = late->GetTransform()->GetChild(0);
    EXPECT_EQ(safe->GetGameObject()->Name(), "SafeAre");
    // Moving a child shortens the list it came from, so a plain loop by rising index would skip B.
    // Three children, with A first and C last, show that none was left behind.
    ASSERT_EQ(safe->ChildCount(), 3u);
    EXPECT_EQ(safe->GetChild(0)->GetGameObject()->Name(), "A");
    EXPECT_EQ(safe->GetChild(2)->GetGameObject()->Name(), "C");
    // The console's own canvas from start-up and the late one.
    EXPECT_EQ(DebugConsoleSupporter::Instance()->CanvasScalerList().size(), 2u);
}

TEST_F(ConsoleSetupTest, AMissingTriggerIsLoggedAndNothingElseBreaks)
{
    std::vector<std::string> errors;
    auto listener = Engine::Log::AddListener(
        [&](Engine::Log::Level level, std::string_view line)
        {
            if (level == Engine::Log::Level::Error)
                errors.emplace_back(line);
        });
    // Initialize and Setup are called separately here, not through OnStartup, to leave a gap in
    // which the trigger can be removed.
    DebugConsole::Initialize();
    Engine::GameObject* root = FindRoot();
    ASSERT_NE(root, nullptr);
    for (auto* go : root->GetComponentsInChildren<Engine::UI::RectTransform>(true))
        if (go->GetGameObject()->Name() == DebugConsole::TriggerObjectName)
            Engine::DestroyImmediate(go->GetGameObject());
    DebugConsoleSupporter::Setup();
    // The listener writes to a local vector, so it is removed before the test can leave this
    // scope.
    Engine::Log::RemoveListener(listener);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(DebugConsole::TriggerObjectName), std::string::npos);
    EXPECT_NE(errors[0].find("not found"), std::string::npos);
}

TEST_F(ConsoleSetupTest, SafeAreaFitterFollowsTheSafeArea)
{
    auto* go = Engine::GameObject::Create("Panel");
    auto* panel = go->AddComponent<Engine::UI::RectTransform>();
    // Anchors are the safe area's corners as fractions of the screen: 100 / 2000 = 0.05 and 1900 /
    // 2000 = 0.95 across, 0 and 950 / 1000 = 0.95 upwards. A size delta of zero then makes the
    // panel fill exactly that rectangle.
    QN::Console::SafeAreaFitter::Fit(*panel, {{100.f, 0.f}, {1900.f, 950.f}}, {2000.f, 1000.f});
    EXPECT_EQ(panel->AnchorMin(), glm::vec2(0.05f, 0.f));
    EXPECT_EQ(panel->AnchorMax(), glm::vec2(0.95f, 0.95f));
    EXPECT_EQ(panel->SizeDelta(), glm::vec2(0.f, 0.f));
}

TEST_F(ConsoleSetupTest, TriggerButtonOpensAndClosesThePanel)
{
    Engine::Graphics::SetTargetSize(450, 800);
    Engine::Gui::DevGui::Start();
    DebugConsoleSupporter::OnStartup();
    // A margin of 4 plus half of 72 gives 40 on each axis, measured from the top left corner.
    const glm::vec2 triggerCentre{4.f + 36.f, 4.f + 36.f}; // 72 × 72 at the safe area's top left
    for (int click = 0; click < 2; ++click)
    {
        // One click takes three frames: the pointer arrives with the button up, presses, then
        // releases. Without the first frame the press would come before the GUI has seen the
        // pointer over the button.
        for (bool down : {false, true, false})
        {
            Engine::Gui::DevGui::SetScriptedMouse(Engine::Gui::ScriptedMouse{triggerCentre, down});
            Engine::Gui::DevGui::RunFrame();
        }
        // The first click (0) must open the panel and the second (1) close it again.
        EXPECT_EQ(DebugConsole::IsOpen(), click == 0);
    }
    Engine::Gui::DevGui::SetScriptedMouse(std::nullopt);
    Engine::Gui::DevGui::Stop();
}

// Opening the console shows the values as they are: a value off the step
// (VelocityMax 2.6 with step 0.5) stays as it is until the player moves it.
// While it is open its panel takes the touches meant for the game.
TEST_F(ConsoleSetupTest, AnOpenConsoleChangesNothingAndTakesItsTouches)
{
    Engine::Graphics::SetTargetSize(450, 800);
    Engine::Gui::DevGui::Start();
    DebugConsoleSupporter::OnStartup();
    auto& options = Quorl::DebugConsoleOptions::Current();
    // The option set is shared between tests, so the values found here are put back at the end.
    const float velocityMax = options.VelocityMax(), gravityRadius = options.GravityRadius();
    // Both values lie between steps: 2.6 is not a multiple of 0.5, nor 1.337 of 0.01. An editor
    // that constrained on drawing would turn them into 2.5 and 1.34.
    options.SetVelocityMax(2.6f);
    options.SetGravityRadius(1.337f);
    DebugConsole::SetOpen(true);
    for (int frame = 0; frame < 3; ++frame)
        Engine::Gui::DevGui::RunFrame();
    EXPECT_FLOAT_EQ(options.VelocityMax(), 2.6f);
    EXPECT_FLOAT_EQ(options.GravityRadius(), 1.337f);
    // Below the trigger the panel covers the screen; the game keeps nothing of it.
    EXPECT_TRUE(Engine::Gui::DevGui::Covers({225.f, 400.f}));
    // The panel is drawn by the GUI frame, so closing it shows in Covers only after another frame
    // has run.
    DebugConsole::SetOpen(false);
    Engine::Gui::DevGui::RunFrame();
    EXPECT_FALSE(Engine::Gui::DevGui::Covers({225.f, 400.f}));
    // Covers counts y from the bottom, unlike the scripted mouse, so the trigger's centre, 40
    // below the top of an 800 high target, is at y 760.
    EXPECT_TRUE(Engine::Gui::DevGui::Covers({40.f, 800.f - 40.f})) << "the trigger";
    options.SetVelocityMax(velocityMax);
    options.SetGravityRadius(gravityRadius);
    Engine::Gui::DevGui::Stop();
}

} // namespace
