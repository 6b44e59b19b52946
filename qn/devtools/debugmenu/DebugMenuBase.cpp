/*
 * Runs a single tuning menu made from a prefab. Show instantiates it on first use, and Build
 * records it as the instance and calls Init, where groups and rows are declared. Groups hold weak
 * references to their rows, in declaration order, and both folding and resetting walk those lists.
 * Closing only deactivates the object, so the rows and the tuned values stay until a reset or the
 * menu's destruction.
 */
#include "qn/devtools/debugmenu/DebugMenuBase.h"

#include <stdexcept>

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace QN
{

bool DebugMenuBase::Show(const std::string& path)
{
    if (instance == nullptr)
    {
        auto prefab = Engine::Resources::Load<Engine::Prefab>(path);
        if (!prefab)
            return false;
        std::string error;
        Engine::GameObject* go = prefab->Instantiate(nullptr, error);
        DebugMenuBase* menu = go != nullptr ? go->GetComponent<DebugMenuBase>() : nullptr;
        if (menu == nullptr)
        {
            Engine::Log::Error("DebugMenu \"{}\": the template makes no menu{}{}", path,
                               error.empty() ? "" : ": ", error);
            // Build has not run yet, so `instance` is still null and a later Show tries again from
            // the start.
            if (go != nullptr)
                Engine::Destroy(go);
            return false;
        }
        // Sets `instance`, which the ShowMenu call below depends on.
        menu->Build();
        Engine::KeepAcrossScenes(go);
    }
    instance->ShowMenu();
    return true;
}

void DebugMenuBase::Build()
{
    // A second run of Init would subscribe the buttons again and declare the groups twice, which
    // AddGroup rejects by throwing.
    if (built)
        return;
    built = true;
    instance = this;
    Init();
}

// Covers the settings a template supplies; groups, click guards and the built flag are run-time
// state and stay out.
void DebugMenuBase::Visit(Engine::FieldVisitor& v)
{
    v.Field("isContentExpand", isContentExpand);
    v.Field("headerPrefab", headerPrefab);
    v.Field("intContentPrefab", intContentPrefab);
    v.Field("floatContentPrefab", floatContentPrefab);
    v.Field("boolContentPrefab", boolContentPrefab);
    v.Field("scrollRect", scrollRect);
    v.Field("closeButton", closeButton);
    v.Field("resetButton", resetButton);
}

void DebugMenuBase::Init()
{
    if (closeButton != nullptr)
        closeButton->OnClick.AddListener(
            [this]
            {
                // Unscaled time keeps the guard working while game time is slowed or paused. Close
                // and reset have a guard each, so using one does not block the other.
                if (closeGuard.Pass(Engine::Time::UnscaledTime()))
                    HideMenu();
            });
    if (resetButton != nullptr)
        resetButton->OnClick.AddListener(
            [this]
            {
                if (resetGuard.Pass(Engine::Time::UnscaledTime()))
                    ResetValue();
            });
}

// The reference points into a vector that AddGroup extends, so do not hold it across a call that
// declares another group.
std::vector<Engine::WeakRef<DebugMenuContentBase>>& DebugMenuBase::Group(const std::string& key)
{
    for (auto& [label, rows] : contentGroupDictionary)
        if (label == key)
            return rows;
    throw std::invalid_argument("debug menu: no group \"" + key + "\" was declared");
}

// The group is recorded even when no header can be made; its rows then work, but there is nothing
// to click to fold them.
std::string DebugMenuBase::AddGroup(const std::string& label)
{
    for (const auto& group : contentGroupDictionary)
        if (group.first == label)
            throw std::invalid_argument("debug menu: the group \"" + label + "\" is declared twice");
    contentGroupDictionary.emplace_back(label, std::vector<Engine::WeakRef<DebugMenuContentBase>>{});
    if (headerPrefab != nullptr && scrollRect != nullptr && scrollRect->Content != nullptr)
    {
        Engine::GameObject* go =
            Engine::Instantiate(*headerPrefab->GetGameObject(), scrollRect->Content->GetTransform());
        go->SetActive(true);
        auto* header = go->GetComponent<DebugMenuHeader>();
        header->Init("■" + label);
        // Captures the label by value and looks the group up on each click, since a reference to
        // its rows could dangle once more groups are added.
        header->OnClick([this, label] { ToggleGroup(label); });
    }
    return label;
}

void DebugMenuBase::ToggleGroup(const std::string& label)
{
    auto& rows = Group(label);
    if (rows.empty())
        return;
    DebugMenuContentBase* first = rows.front().Get();
    // The first row decides for the whole group, so rows in mixed states end up alike. If that row
    // has been destroyed, the rest are shown.
    const bool show = first == nullptr || !first->GetGameObject()->ActiveSelf();
    for (auto& row : rows)
        if (DebugMenuContentBase* r = row.Get())
            r->GetGameObject()->SetActive(show);
}

template <class Row>
Row* DebugMenuBase::AddRow(const std::string& key, const Row* prefab, const std::string& label)
{
    // Looked up before anything is created, so an unknown key throws without leaving a stray row
    // behind.
    auto& rows = Group(key);
    if (prefab == nullptr || scrollRect == nullptr || scrollRect->Content == nullptr)
        throw std::invalid_argument("debug menu: no row template or scroll content for \"" + label + "\"");
    Engine::GameObject* go =
        Engine::Instantiate(*prefab->GetGameObject(), scrollRect->Content->GetTransform());
    // Sets the starting state of the fold: with isContentExpand false, rows stay hidden until
    // their header is clicked.
    go->SetActive(isContentExpand);
    auto* row = go->GetComponent<Row>();
    rows.emplace_back(row);
    return row;
}

void DebugMenuBase::AddIntContent(const std::string& key, const std::string& label,
                                  DebugMenuIntContent::GetParamDelegate get,
                                  DebugMenuIntContent::SetParamDelegate set, int min, int max)
{
    // The two leading spaces indent the row's text under its group header.
    AddRow(key, intContentPrefab, label)->Init("  " + label, std::move(get), std::move(set), min, max);
}

void DebugMenuBase::AddFloatContent(const std::string& key, const std::string& label,
                                    DebugMenuFloatContent::GetParamDelegate get,
                                    DebugMenuFloatContent::SetParamDelegate set, float min, float max)
{
    AddRow(key, floatContentPrefab, label)->Init("  " + label, std::move(get), std::move(set), min, max);
}

void DebugMenuBase::AddBoolContent(const std::string& key, const std::string& label,
                                   DebugMenuBoolContent::GetParamDelegate get,
                                   DebugMenuBoolContent::SetParamDelegate set)
{
    AddRow(key, boolContentPrefab, label)->Init("  " + label, std::move(get), std::move(set));
}

void DebugMenuBase::ShowMenu()
{
    GetGameObject()->SetActive(true);
}

void DebugMenuBase::HideMenu()
{
    GetGameObject()->SetActive(false);
}

// Reaches folded rows as well, and skips those whose objects are gone.
void DebugMenuBase::ResetValue()
{
    for (auto& [label, rows] : contentGroupDictionary)
        for (auto& row : rows)
            if (DebugMenuContentBase* r = row.Get())
                r->ResetValue();
}

void DebugMenuBase::OnDestroy()
{
    ResetValue();
    // If another menu was built later, `instance` already points to that one and must stay;
    // otherwise clearing it lets the next Show load a new menu.
    if (instance == this)
        instance = nullptr;
}

// Covers DebugMenu but no other class derived from DebugMenuBase; a new concrete menu needs its
// own registration.
void RegisterDebugMenuComponents()
{
    Engine::ComponentRegistry::Register<DebugMenu>("DebugMenu");
    Engine::ComponentRegistry::Register<DebugMenuHeader>("DebugMenuHeader");
    Engine::ComponentRegistry::Register<DebugMenuIntContent>("DebugMenuIntContent");
    Engine::ComponentRegistry::Register<DebugMenuFloatContent>("DebugMenuFloatContent");
    Engine::ComponentRegistry::Register<DebugMenuBoolContent>("DebugMenuBoolContent");
}

} // namespace QN
