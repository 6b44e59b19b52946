/*
 * Looks a layer number up by name, then writes it to a component's object and, on request, to the
 * transform tree below it. The name is resolved before any object is touched, so a failed lookup
 * leaves the whole tree as it was.
 */
#include "qn/util/ExtensionClass.h"

#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace QN::ExtensionClass
{
namespace
{
void SetBelow(Engine::Transform& transform, int layer)
{
    for (std::size_t i = 0; i < transform.ChildCount(); ++i)
    {
        Engine::Transform* child = transform.GetChild(i);
        Engine::GameObject* go = child->GetGameObject();
        // The skip comes before the recursion, so an inactive object cuts off its entire subtree,
        // not just itself.
        if (!go->ActiveInHierarchy())
            continue;
        go->SetLayer(layer);
        SetBelow(*child, layer);
    }
}
} // namespace

std::optional<int> NameToLayer(std::string_view layerName)
{
    static constexpr std::pair<std::string_view, int> layers[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5},
    };
    for (const auto& [name, layer] : layers)
        if (name == layerName)
            return layer;
    return std::nullopt;
}

bool SetLayer(Engine::Component& component, std::string_view layerName, bool isRecursively)
{
    const std::optional<int> layer = NameToLayer(layerName);
    Engine::GameObject* go = component.GetGameObject();
    if (!layer)
    {
        Engine::Log::Error("SetLayer on \"{}\": there is no layer named \"{}\"", go->Name(), layerName);
        return false;
    }
    go->SetLayer(*layer);
    // The component's own object gets its layer without an active check; only the objects below
    // are filtered.
    if (isRecursively)
        SetBelow(*go->GetTransform(), *layer);
    return true;
}

} // namespace QN::ExtensionClass
