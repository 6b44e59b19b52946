#pragma once
// Assets read by path from the built-in resources folder (content/Resources),
// decoded with the asset type registered under `typeName`, as bundles store
// them: "ui/icon" is the file ui/icon.<any extension>. Paths stay inside the
// folder: empty, "." and ".." segments and absolute paths find nothing.
#include <optional>
#include <string>
#include <string_view>

#include "engine/bundle/AssetTypes.h"

namespace QN::AssetBundle::BuiltinResources
{

// The decoded asset, or nullopt when there is no such file or it is not of that type.
std::optional<Engine::LoadedAsset> Load(std::string_view resourcePath, const std::string& typeName);
// Destroys an asset loaded from the built-in resources (its type's destroyer).
void Unload(const Engine::LoadedAsset& asset);

} // namespace QN::AssetBundle::BuiltinResources
