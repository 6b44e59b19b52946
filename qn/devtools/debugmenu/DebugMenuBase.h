#pragma once
// DebugMenuBase: a reusable in-game panel for tuning run-time parameters.
// A concrete menu overrides Init to declare groups and rows:
//
//     void Init() override
//     {
//         DebugMenuBase::Init();
//         auto ball = AddGroup("Ball");
//         AddFloatContent(ball, "Power", [&] { return power; }, [&](float v) { power = v; }, 1.f, 30.f);
//     }
//
// Rows and headers are copies of the templates, created under the scroll
// view's content in creation order. A header click folds or unfolds its
// group. "Reset" (and destroying the menu) puts every parameter back to the
// value it had when its row was built. Close and reset ignore a click within
// 0.5 s of the last one they acted on. At most one menu exists; it survives
// scene changes and is only shown and hidden.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "qn/devtools/debugmenu/DebugMenuContent.h"

namespace Engine::UI
{
class Button;
class ScrollRect;
} // namespace Engine::UI

namespace QN
{

class DebugMenuBase : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::DebugMenuBase";

    // Loads the menu template from the built-in resources by `path` the
    // first time (a prefab whose root carries a DebugMenuBase), then shows
    // the menu. False, with the error logged, when the template cannot make
    // a menu.
    static bool Show(const std::string& path);
    static DebugMenuBase* Instance() { return instance; }

    bool isContentExpand = true;
    DebugMenuHeader* headerPrefab = nullptr;
    DebugMenuIntContent* intContentPrefab = nullptr;
    DebugMenuFloatContent* floatContentPrefab = nullptr;
    DebugMenuBoolContent* boolContentPrefab = nullptr;
    Engine::UI::ScrollRect* scrollRect = nullptr;
    Engine::UI::Button* closeButton = nullptr;
    Engine::UI::Button* resetButton = nullptr;

    // Rows per group label, groups and rows in declaration order.
    const std::vector<std::pair<std::string, std::vector<Engine::WeakRef<DebugMenuContentBase>>>>&
    Groups() const
    {
        return contentGroupDictionary;
    }

    // Builds the menu on an object made in code (tests, tools): what Show
    // does after instantiating the template.
    void Build();

    void Visit(Engine::FieldVisitor& v) override;

protected:
    // Subscribes the close and reset buttons; overrides declare their rows after calling it.
    virtual void Init();

    // Declares a group (once per label) and returns the key for its rows.
    std::string AddGroup(const std::string& label);
    void AddIntContent(const std::string& key, const std::string& label,
                       DebugMenuIntContent::GetParamDelegate get, DebugMenuIntContent::SetParamDelegate set,
                       int min, int max);
    void AddFloatContent(const std::string& key, const std::string& label,
                         DebugMenuFloatContent::GetParamDelegate get,
                         DebugMenuFloatContent::SetParamDelegate set, float min, float max);
    void AddBoolContent(const std::string& key, const std::string& label,
                        DebugMenuBoolContent::GetParamDelegate get,
                        DebugMenuBoolContent::SetParamDelegate set);

    void OnDestroy() override;

private:
    void ShowMenu();
    void HideMenu();
    void ResetValue();
    void ToggleGroup(const std::string& label);
    std::vector<Engine::WeakRef<DebugMenuContentBase>>& Group(const std::string& key);
    template <class Row> Row* AddRow(const std::string& key, const Row* prefab, const std::string& label);

    static inline DebugMenuBase* instance = nullptr;
    std::vector<std::pair<std::string, std::vector<Engine::WeakRef<DebugMenuContentBase>>>>
        contentGroupDictionary;
    ClickGuard closeGuard;
    ClickGuard resetGuard;
    bool built = false;
};

// The application's menu: no rows.
class DebugMenu : public DebugMenuBase
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::DebugMenu";
    const char* TypeName() const override { return "DebugMenu"; }

protected:
    void Init() override { DebugMenuBase::Init(); }
};

// Registers the menu and row components for prefabs.
void RegisterDebugMenuComponents();

} // namespace QN
