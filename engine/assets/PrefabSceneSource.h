#pragma once
// Scenes from content/Scenes/<name>.scene.json (the prefab format with
// several roots): installs the scene source SceneManager builds scenes with.
#include <filesystem>
#include <string>

namespace Engine
{
class Scene;

struct PrefabSceneSource
{
    // The file of a scene name inside the content folder.
    static std::filesystem::path SceneFile(const std::string& name);
    // Builds the scene's objects; false with `error` naming file, object and field.
    static bool Build(const std::string& name, Scene& scene, std::string& error);
    // Registers Build as the SceneManager's scene source.
    static void Install();
};

} // namespace Engine
