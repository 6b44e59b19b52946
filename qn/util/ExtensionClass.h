#pragma once
// Layer assignment for an object tree by the layer's name.
#include <optional>
#include <string_view>

namespace Engine
{
class Component;
}

namespace QN::ExtensionClass
{

// The project's layers by name: "Default" 0, "TransparentFX" 1,
// "Ignore Raycast" 2, "Water" 4, "UI" 5; nullopt for another name.
std::optional<int> NameToLayer(std::string_view layerName);

// Sets the layer on the component's object and, when `isRecursively`, on
// every active object below it. An unknown layer name changes nothing and
// logs an error naming it; false then.
bool SetLayer(Engine::Component& component, std::string_view layerName, bool isRecursively = true);

} // namespace QN::ExtensionClass
