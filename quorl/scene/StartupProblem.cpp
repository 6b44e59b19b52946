/*
 * Logs a fatal problem and keeps one full-screen message on top of the game. Report builds the
 * screen on first use and afterwards only replaces its text; Clear destroys it. The functions
 * share one Screen, whose root pointer decides whether a message counts as shown, and a destroy
 * listener resets that pointer when the object goes.
 */
#include "quorl/scene/StartupProblem.h"

#include "engine/app/Application.h"

#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Quorl::Common
{
namespace
{

struct Screen
{
    Engine::GameObject* root = nullptr;
    Engine::UI::Text* text = nullptr;
    std::optional<std::string> message;
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

Engine::GameObject* Child(Engine::GameObject* parent, const char* name)
{
    auto* go = Engine::GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->AddComponent<Engine::UI::RectTransform>()->StretchToParent();
    return go;
}

void Build(Screen& screen)
{
    screen.root = Engine::GameObject::Create("StartupProblem");
    Engine::KeepAcrossScenes(screen.root);
    auto* canvas = screen.root->AddComponent<Engine::UI::Canvas>();
    canvas->SortOrder = 1000; // above every game canvas
    screen.root->AddComponent<Engine::UI::CanvasScaler>();
    screen.root->AddComponent<Engine::UI::RectTransform>();

    auto* background = Child(screen.root, "Background")->AddComponent<Engine::UI::Image>();
    background->Color = {0.13f, 0.16f, 0.22f, 1.f};

    auto* textObject = Child(screen.root, "Message");
    auto* rect = textObject->GetComponent<Engine::UI::RectTransform>();
    // On a stretched rect the size is relative to the parent: the text area is 80 units narrower
    // and 200 lower than the screen.
    rect->SetSizeDelta({-80.f, -200.f}); // margins inside the screen
    screen.text = textObject->AddComponent<Engine::UI::Text>();
    screen.text->SetFontSize(40.f);
    screen.text->SetAlignment(Engine::TextAnchor::MiddleCenter);
    // Messages can carry scene names and error texts, which must appear literally.
    screen.text->SetSupportRichText(false);
    screen.text->Color = {1.f, 1.f, 1.f, 1.f};

    auto* alive = screen.root;
    screen.root->AddDestroyListener(
        [alive]
        {
            // The test keeps a late destruction of an old root from clearing the pointers of a
            // screen built since.
            if (TheScreen().root == alive)
            {
                TheScreen().root = nullptr;
                TheScreen().text = nullptr;
            }
        });
}

} // namespace

void StartupProblem::Report(const std::string& message)
{
    Engine::Log::Write(Engine::Log::Level::Error, message);
    Screen& screen = TheScreen();
    screen.message = message;
    if (!screen.root)
        Build(screen);
    screen.text->SetText("The game cannot start.\n\n" + message +
                         "\n\nReinstall the game or report this message.");
    // A run without a window has no one to read the screen: it fails.
    if (Engine::Application::IsHeadless())
        Engine::Application::Quit(1);
}

std::optional<std::string> StartupProblem::Current()
{
    // The root is tested because its destroy listener leaves the message in place.
    if (!TheScreen().root)
        return std::nullopt;
    return TheScreen().message;
}

void StartupProblem::Clear()
{
    Screen& screen = TheScreen();
    if (screen.root)
        Engine::DestroyImmediate(screen.root);
    // Resetting the whole struct also removes the message, which the destroy listener keeps.
    screen = Screen{};
}

} // namespace Quorl::Common
