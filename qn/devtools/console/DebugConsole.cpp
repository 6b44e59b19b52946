/*
 * Keeps the debug console's state in one static object and draws it as an immediate-mode overlay.
 * Initialize makes the scene objects and installs the draw callback; from then on each Draw reads
 * the trigger size back from the scene and asks Categories for a fresh list of options. Values are
 * not cached: every row calls its getter, and a change goes through Constrain to its setter. Press
 * runs actions from the same list without any GUI.
 */
#include "qn/devtools/console/DebugConsole.h"

#include <imgui.h>

#include <algorithm>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/gui/DevGui.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace QN::Console
{
namespace
{

// Shared by all the static methods of DebugConsole. The containers are plain pointers that the
// console does not own, so each must be removed before it is destroyed.
struct State
{
    // Weak, so a root destroyed elsewhere reads as empty: Draw then stops and Initialize can build
    // a new one.
    Engine::WeakRef<Engine::GameObject> root;
    std::vector<OptionContainer*> containers;
    std::vector<ConsoleOption> actions;
    std::optional<Engine::Gui::DevGui::CallbackId> callback;
    std::function<bool()> covered;
    bool open = false;
};

// Created on first use, so containers and actions can be added before Initialize is called.
State& S()
{
    static State state;
    return state;
}

Engine::GameObject* Child(Engine::GameObject* parent, const char* name)
{
    Engine::GameObject* go = Engine::GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->AddComponent<Engine::UI::RectTransform>();
    return go;
}

// The option's name on a line of its own (long names wrap instead of being
// cut off at the window's edge), then its editor across the full width.
void Label(const ConsoleOption& option)
{
    // The name is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    ImGui::TextWrapped("%s", option.displayName.c_str());
}

float EditorWidth()
{
    // Room for the "-" and "+" buttons after the slider.
    return std::max(60.f, ImGui::GetContentRegionAvail().x - 2.f * ImGui::GetFrameHeight() -
                              3.f * ImGui::GetStyle().ItemSpacing.x);
}

// A value is written back only when the player moved the slider or pressed
// a button: opening the console never changes what it shows.
void DrawOption(const ConsoleOption& option)
{
    switch (option.kind)
    {
    case ConsoleOption::Kind::Float:
    {
        Label(option);
        float value = option.getFloat ? option.getFloat() : 0.f;
        ImGui::SetNextItemWidth(EditorWidth());
        // The label is hidden and the same in every row; the PushID around DrawOption keeps the
        // sliders apart.
        bool changed = ImGui::SliderFloat("##value", &value, option.min, option.max, "%.2f");
        ImGui::SameLine();
        if (ImGui::SmallButton("-"))
        {
            // May step below min for the moment; Constrain below brings the value back into the
            // range before it is stored.
            value -= option.step;
            changed = true;
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("+"))
        {
            value += option.step;
            changed = true;
        }
        // Also snaps slider positions to the grid: with min 0 and step 0.25, a slider left at 0.6
        // is stored as 0.5.
        if (changed && option.setFloat)
            option.setFloat(ConsoleOption::Constrain(value, option.min, option.max, option.step));
        break;
    }
    case ConsoleOption::Kind::Int:
    {
        Label(option);
        int value = option.getInt ? option.getInt() : 0;
        // At least 1, so that an option with a step of 0 still moves when a button is pressed.
        const int step = std::max(1, static_cast<int>(option.step));
        ImGui::SetNextItemWidth(EditorWidth());
        bool changed =
            ImGui::SliderInt("##value", &value, static_cast<int>(option.min), static_cast<int>(option.max));
        ImGui::SameLine();
        if (ImGui::SmallButton("-"))
        {
            value -= step;
            changed = true;
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("+"))
        {
            value += step;
            changed = true;
        }
        // Constrain works in float, so the value makes a round trip; with whole limits and a whole
        // step the result is whole as well.
        if (changed && option.setInt)
            option.setInt(static_cast<int>(ConsoleOption::Constrain(static_cast<float>(value), option.min,
                                                                    option.max, static_cast<float>(step))));
        break;
    }
    case ConsoleOption::Kind::Action:
        if (ImGui::Button(option.displayName.c_str(), {ImGui::GetContentRegionAvail().x, 0.f}) &&
            option.action)
            option.action();
        break;
    }
}

} // namespace

// The root and the callback are checked separately, so a repeated call adds nothing, and a call
// after the root was lost rebuilds the objects without hooking Draw in twice.
void DebugConsole::Initialize()
{
    State& s = S();
    if (!s.root)
    {
        Engine::GameObject* root = Engine::GameObject::Create(RootObjectName);
        Engine::KeepAcrossScenes(root);
        Engine::GameObject* canvas = Child(root, CanvasObjectName);
        canvas->AddComponent<Engine::UI::Canvas>()->SortOrder = 1000;
        canvas->AddComponent<Engine::UI::CanvasScaler>();
        canvas->GetComponent<Engine::UI::RectTransform>()->StretchToParent();
        Child(canvas, PanelObjectName)->GetComponent<Engine::UI::RectTransform>()->StretchToParent();
        auto* trigger = Child(canvas, TriggerObjectName)->GetComponent<Engine::UI::RectTransform>();
        // Anchors and pivot all sit at (0, 1), the top left corner, so the 48 by 48 box extends
        // right and down from it.
        trigger->SetAnchorMin({0.f, 1.f});
        trigger->SetAnchorMax({0.f, 1.f});
        trigger->SetPivot({0.f, 1.f});
        trigger->SetSizeDelta({48.f, 48.f});
        s.root = root;
    }
    if (!s.callback)
        s.callback = Engine::Gui::DevGui::AddDrawCallback([] { Draw(); }, 90);
}

bool DebugConsole::IsInitialized()
{
    return static_cast<bool>(S().root);
}

// Drops containers, actions and the open flag too, so they have to be added again after the next
// Initialize.
void DebugConsole::Shutdown()
{
    State& s = S();
    // Must come before the state is reset, because the id needed to remove the callback is kept
    // there.
    if (s.callback)
        Engine::Gui::DevGui::RemoveDrawCallback(*s.callback);
    if (Engine::GameObject* root = s.root.Get())
        Engine::DestroyImmediate(root);
    // The cover test is carried over the reset, so it still applies after a later Initialize.
    std::function<bool()> covered = std::move(s.covered);
    s = State{};
    s.covered = std::move(covered);
}

// Null and containers already listed are ignored, so adding one twice does not show its options
// twice.
void DebugConsole::AddOptionContainer(OptionContainer* container)
{
    if (container != nullptr && !HasOptionContainer(container))
        S().containers.push_back(container);
}

void DebugConsole::RemoveOptionContainer(OptionContainer* container)
{
    std::erase(S().containers, container);
}

bool DebugConsole::HasOptionContainer(const OptionContainer* container)
{
    const auto& list = S().containers;
    return std::find(list.begin(), list.end(), container) != list.end();
}

// The name serves as both identifier and button text. Unlike containers, actions are not checked
// for duplicates, and only Shutdown takes them out.
void DebugConsole::AddAction(std::string name, std::function<void()> action, std::string category,
                             int sortPriority)
{
    S().actions.push_back(
        ConsoleOption::Action(name, name, std::move(category), std::move(action), sortPriority));
}

// Collects single actions first and then the containers in the order they were added, which
// decides the order of categories. The result is a copy made on each call, so an action may add or
// remove options while a caller walks the list.
std::vector<DebugConsole::Category> DebugConsole::Categories()
{
    std::vector<ConsoleOption> all = S().actions;
    for (OptionContainer* container : S().containers)
        for (auto& option : container->ConsoleOptions())
            all.push_back(std::move(option));
    std::vector<Category> categories;
    for (auto& option : all)
    {
        auto it = std::find_if(categories.begin(), categories.end(),
                               [&](const Category& c) { return c.name == option.category; });
        // The category name is copied here, before the option is moved into the list below.
        if (it == categories.end())
            it = categories.insert(categories.end(), Category{option.category, {}});
        it->options.push_back(std::move(option));
    }
    // A stable sort keeps equal priorities in the order given: A(5), B(0), C(5) becomes B, A, C.
    for (auto& category : categories)
        std::stable_sort(category.options.begin(), category.options.end(),
                         [](const ConsoleOption& a, const ConsoleOption& b)
                         { return a.sortPriority < b.sortPriority; });
    return categories;
}

// Matches the display name, not the identifier. The first match that has a function runs, and the
// search ends there; it works whether or not the panel is open.
bool DebugConsole::Press(const std::string& category, const std::string& displayName)
{
    for (const auto& c : Categories())
    {
        if (c.name != category)
            continue;
        for (const auto& option : c.options)
        {
            if (option.kind == ConsoleOption::Kind::Action && option.displayName == displayName &&
                option.action)
            {
                option.action();
                return true;
            }
        }
    }
    return false;
}

void DebugConsole::SetCoveredBy(std::function<bool()> covered)
{
    S().covered = std::move(covered);
}

bool DebugConsole::IsOpen()
{
    return S().open;
}

void DebugConsole::SetOpen(bool open)
{
    S().open = open;
}

void DebugConsole::Draw()
{
    State& s = S();
    Engine::GameObject* root = s.root.Get();
    // The open flag is left alone here, so an open panel comes back once the cover is gone or the
    // root is active again.
    if (root == nullptr || !root->ActiveInHierarchy() || (s.covered && s.covered()))
        return;
    // The safe area counts y upwards, so its top edge is flipped: on a display 1000 high with
    // safe.Max.y at 950, the console starts at y 50.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const Engine::UI::Rect safe = Engine::UI::Screen::SafeArea();
    // GUI coordinates have their origin at the top left.
    const ImVec2 topLeft{safe.Min.x, display.y - safe.Max.y};
    // Used only when the trigger object or its rectangle cannot be found; otherwise the size is
    // read each frame, so resizing the object resizes the button.
    glm::vec2 triggerSize{48.f, 48.f};
    if (Engine::Transform* trigger = root->GetTransform()->FindDescendant(TriggerObjectName))
        if (auto* rect = trigger->GetGameObject()->GetComponent<Engine::UI::RectTransform>())
            triggerSize = rect->SizeDelta();

    constexpr ImGuiWindowFlags bare = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
    ImGui::SetNextWindowPos(topLeft);
    // The extra 8 is the window padding of 4 on both sides of the button.
    ImGui::SetNextWindowSize({triggerSize.x + 8.f, triggerSize.y + 8.f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {4.f, 4.f});
    if (ImGui::Begin("##QNDebugConsoleTrigger", nullptr, bare))
        if (ImGui::Button(s.open ? "CLOSE" : "DEBUG", {triggerSize.x, triggerSize.y}))
            s.open = !s.open;
    // ImGui needs End after every Begin, even one that returned false, and the pop balances the
    // padding pushed above.
    ImGui::End();
    ImGui::PopStyleVar();
    // Tested after the button, so a click opens or closes the panel in the same frame.
    if (!s.open)
        return;

    // The trigger window's 8 extra pixels plus a gap of 4: a 48 high trigger puts the panel 60
    // below the top.
    const float below = triggerSize.y + 12.f;
    ImGui::SetNextWindowPos({topLeft.x, topLeft.y + below});
    ImGui::SetNextWindowSize({safe.Size().x, std::max(100.f, safe.Size().y - below)});
    ImGui::SetNextWindowBgAlpha(0.9f);
    if (ImGui::Begin("Debug Console", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoCollapse))
    {
        // Runs on across the categories, so no two rows drawn in a frame share an ID.
        int id = 0;
        for (const auto& category : Categories())
        {
            if (!ImGui::CollapsingHeader(category.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
                continue;
            for (const auto& option : category.options)
            {
                ImGui::PushID(id++);
                DrawOption(option);
                ImGui::PopID();
            }
        }
    }
    ImGui::End();
}

} // namespace QN::Console
