/*
 * Builds a scene by turning its name into a file under Scenes and instantiating that prefab into
 * the scene, once Install has handed Build to SceneManager.
 */
#include "engine/assets/PrefabSceneSource.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/SceneManager.h"

namespace Engine
{

std::filesystem::path PrefabSceneSource::SceneFile(const std::string& name)
{
    return Resources::ContentDirectory() / "Scenes" / (name + ".scene.json");
}

bool PrefabSceneSource::Build(const std::string& name, Scene& scene, std::string& error)
{
    try
    {
        // SceneFile joins the name unchecked, so separators are refused here: "Caves/One" would
        // otherwise reach a subfolder of Scenes.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name == "." || name == "..")
            throw AssetLoadError("'" + name + "' is not a scene name");
        // Loading comes before instantiating, so a file that fails to load adds nothing to the
        // scene.
        auto prefab = Prefab::FromFile(SceneFile(name));
        prefab->InstantiateAll(&scene);
        return true;
    }
    catch (const AssetLoadError& e)
    {
        error = e.what();
        return false;
    }
}

void PrefabSceneSource::Install()
{
    SceneManager::SetSceneSource(&PrefabSceneSource::Build);
}

} // namespace Engine
