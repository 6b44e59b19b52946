#pragma once
// Loading and unloading scenes by name. Loads complete at the start of a later
// frame: a load requested during frame N (or before the first frame) is built
// at the start of frame N+1. A single load destroys every object of the loaded
// scenes except those kept by KeepAcrossScenes, after the new scene was built
// successfully (a failed load leaves the world as it was).
//
// Scene contents come from a builder registered by name, else from the scene
// source (engine/assets registers one reading content/Scenes/<name>.scene.json).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Scene.h"

namespace Engine
{

enum class LoadSceneMode
{
    Single,
    Additive,
};

class AsyncOperation
{
public:
    bool IsDone() const { return done; }
    // 0 until started, 0.9 while waiting for AllowSceneActivation, 1 when done.
    float Progress() const { return progress; }
    // Runs when done (at once when already done).
    void OnCompleted(std::function<void()> callback);
    // Empty on success; what failed otherwise.
    const std::string& Error() const { return error; }
    // The loaded scene once done (nullptr for a failed load and for unloads).
    Scene* GetScene() const { return scene; }

    // While false a finished load waits (Progress 0.9) and later loads queue behind it.
    bool AllowSceneActivation = true;

private:
    friend struct Detail::Lifecycle;
    void Complete(Scene* loaded, std::string failure);

    bool done = false;
    float progress = 0.f;
    std::string error;
    Scene* scene = nullptr;
    std::vector<std::function<void()>> callbacks;
};

struct SceneManager
{
    using ListenerId = std::uint64_t; // a Signal id
    // Fills `scene` (GameObject::Create(name) puts objects into it). Returns
    // false with `error` set when the scene cannot be built.
    using SceneSource = std::function<bool(const std::string& name, Scene& scene, std::string& error)>;

    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

    // Never nullptr: with no scene loaded an empty "Untitled" scene is created.
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene); // false when not a loaded scene
    static Scene* GetSceneByName(std::string_view name);
    static std::size_t SceneCount();             // loaded scenes, without the kept-objects scene
    static Scene* GetSceneAt(std::size_t index); // throws std::out_of_range
    // The scene holding objects kept by KeepAcrossScenes.
    static Scene* PersistentScene();

    static ListenerId AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener);
    static void RemoveSceneLoadedListener(ListenerId id);
    static ListenerId AddSceneUnloadedListener(std::function<void(Scene&)> listener);
    static void RemoveSceneUnloadedListener(ListenerId id);

    static void SetSceneSource(SceneSource source);
    // A scene built in code; checked before the scene source.
    static void RegisterSceneBuilder(std::string name, std::function<void(Scene&)> builder);
    static void UnregisterSceneBuilder(std::string_view name);
};

} // namespace Engine
