/*
 * Queues scene loads and unloads and carries them out later, when ProcessSceneRequests runs.
 * LoadSceneAsync and UnloadSceneAsync only append a request and return its operation; Load or
 * Unload then does the work and completes that operation. A scene is owned by the world's Scenes
 * list while in use and moves to RetiredScenes when it goes. Builders, the scene source and the
 * event listeners live in one Sources object, while the scene lists, the active scene and the
 * request queue live in the shared world.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <exception>
#include <map>
#include <stdexcept>

#include "engine/core/ActivationBatch.h"
#include "engine/core/Log.h"
#include "engine/core/Signal.h"
#include "engine/core/Time.h"
#include "engine/core/detail/World.h"

namespace Engine
{

using Detail::GetWorld;
using Detail::Lifecycle;

namespace
{

struct Sources
{
    SceneManager::SceneSource Source;
    // The transparent comparator lets UnregisterSceneBuilder search with a string_view without
    // making a string.
    std::map<std::string, std::function<void(Scene&)>, std::less<>> Builders;
    Signal<Scene&, LoadSceneMode> Loaded{"scene-loaded listener"};
    Signal<Scene&> Unloaded{"scene-unloaded listener"};
};

Sources& GetSources()
{
    static Sources sources;
    return sources;
}

const char* ModeName(LoadSceneMode mode)
{
    return mode == LoadSceneMode::Single ? "single" : "additive";
}

// Fills `scene` from its builder or the scene source; false with `error` set on failure.
bool Build(const std::string& name, Scene& scene, std::string& error)
{
    Sources& sources = GetSources();
    auto& w = GetWorld();
    // Both catch blocks below turn a throw into an error text, so the matching pop is reached on
    // success and failure alike.
    w.BuildTargets.push_back(&scene);
    bool ok = false;
    try
    {
        if (auto builder = sources.Builders.find(name); builder != sources.Builders.end())
        {
            // A builder returns nothing, so it can report failure only by throwing.
            builder->second(scene);
            ok = true;
        }
        else if (sources.Source)
        {
            ok = sources.Source(name, scene, error);
            if (!ok && error.empty())
                error = "the scene source could not build it";
        }
        else
        {
            error = "no scene builder or scene source knows it";
        }
    }
    catch (const std::exception& e)
    {
        error = std::string("building it threw: ") + e.what();
        ok = false;
    }
    catch (...)
    {
        error = "building it threw an unknown exception";
        ok = false;
    }
    w.BuildTargets.pop_back();
    return ok;
}

void Load(Detail::SceneRequest& request)
{
    auto& w = GetWorld();
    auto owned = std::make_unique<Scene>(request.Name);
    Scene* scene = owned.get();
    // Listed before it is built but with its loaded flag still false, so SceneCount,
    // GetSceneByName and GetSceneAt skip it until SetLoaded.
    w.Scenes.push_back(std::move(owned));
    std::string error;
    {
        // Awake/OnEnable of the new objects run after the old scenes are gone.
        ActivationBatch batch;
        if (!Build(request.Name, *scene, error))
        {
            // Removes whatever was built before the failure. The scene never became loaded, so
            // RetireScene sends no unloaded event, and the other scenes have not been touched yet.
            Lifecycle::DestroySceneObjects(scene);
            Lifecycle::RetireScene(scene);
            Log::Error("Loading scene '{}' failed: {}", request.Name, error);
            Lifecycle::CompleteOperation(*request.Operation, nullptr, error);
            return;
        }
        if (request.Mode == LoadSceneMode::Single)
        {
            // Collected first because RetireScene erases from w.Scenes, which would break a loop
            // over that list.
            std::vector<Scene*> old;
            for (auto& s : w.Scenes)
                if (s.get() != scene)
                    old.push_back(s.get());
            // Two loops, so that OnDestroy code still finds all the old scenes listed, and
            // unloaded listeners run only after the destruction pass over every old scene.
            for (Scene* s : old)
                Lifecycle::DestroySceneObjects(s);
            for (Scene* s : old)
                Lifecycle::RetireScene(s);
        }
        Lifecycle::SetLoaded(scene, true);
        // An additive load takes over as active scene only when there is no loaded active one.
        if (request.Mode == LoadSceneMode::Single || !w.ActiveScene || !w.ActiveScene->IsLoaded())
            w.ActiveScene = scene;
    }
    Log::Debug("Scene '{}' loaded ({})", request.Name, ModeName(request.Mode));
    // Runs after the batch scope has closed. Loaded listeners come first, the operation's
    // completion last.
    GetSources().Loaded.Emit(*scene, request.Mode);
    Lifecycle::CompleteOperation(*request.Operation, scene, {});
}

void Unload(Detail::SceneRequest& request)
{
    auto& w = GetWorld();
    Scene* scene = request.Target;
    // Target may have been retired since the request, so it is only compared by address until it
    // is found in the list. Of two unload requests for one scene, the second ends here with an
    // error.
    bool loaded =
        std::any_of(w.Scenes.begin(), w.Scenes.end(), [scene](const auto& s) { return s.get() == scene; });
    if (!loaded)
    {
        Lifecycle::CompleteOperation(*request.Operation, nullptr, "the scene is not loaded");
        return;
    }
    Lifecycle::DestroySceneObjects(scene);
    Lifecycle::RetireScene(scene);
    Lifecycle::CompleteOperation(*request.Operation, nullptr, {});
}

} // namespace

void AsyncOperation::OnCompleted(std::function<void()> callback)
{
    if (!callback)
        return;
    if (done)
        callback();
    else
        callbacks.push_back(std::move(callback));
}

// Stores the result before running callbacks, so they can read Error() and GetScene(). The list is
// moved out and done is already set, so a callback that calls OnCompleted has its new callback run
// at once instead of growing the list being walked.
void AsyncOperation::Complete(Scene* loaded, std::string failure)
{
    scene = loaded;
    error = std::move(failure);
    progress = 1.f;
    done = true;
    auto pending = std::move(callbacks);
    callbacks.clear();
    for (auto& callback : pending)
    {
        try
        {
            callback();
        }
        catch (const std::exception& e)
        {
            Log::Error("Exception in async operation completion: {}", e.what());
        }
        catch (...)
        {
            Log::Error("Exception in async operation completion: unknown exception");
        }
    }
}

namespace Detail
{

// Destroys the roots, whose children go with them, in at most nine sweeps: one, then up to eight
// more while objects remain. The limit keeps OnDestroy code that always creates new objects from
// looping forever.
void Lifecycle::DestroySceneObjects(Scene* scene)
{
    for (GameObject* root : scene->RootGameObjects())
        DestroyGameObjectNow(root);
    // Objects created by OnDestroy of the scene's objects go as well.
    for (int pass = 0; pass < 8 && HasObjects(scene); ++pass)
        for (GameObject* root : scene->RootGameObjects())
            DestroyGameObjectNow(root);
}

// Moves ownership to RetiredScenes instead of freeing the scene, so the pointer is still valid for
// the unloaded listeners. Does nothing for a scene that is not in the list.
void Lifecycle::RetireScene(Scene* scene)
{
    auto& w = GetWorld();
    auto found =
        std::find_if(w.Scenes.begin(), w.Scenes.end(), [scene](const auto& s) { return s.get() == scene; });
    if (found == w.Scenes.end())
        return;
    bool wasLoaded = scene->loaded;
    scene->loaded = false;
    w.RetiredScenes.push_back(std::move(*found));
    w.Scenes.erase(found);
    // Must follow the erase, so that front() is a remaining scene. With A active in [A, B],
    // retiring A makes B active.
    if (w.ActiveScene == scene)
        w.ActiveScene = w.Scenes.empty() ? nullptr : w.Scenes.front().get();
    if (wasLoaded)
        GetSources().Unloaded.Emit(*scene);
}

void Lifecycle::ProcessSceneRequests()
{
    auto& w = GetWorld();
    std::int64_t frame = Time::FrameCount();
    // Requests made while processing (in Awake of a loaded scene) wait for the next frame.
    std::size_t handled = 0;
    while (handled < w.SceneRequests.size())
    {
        // A copy, because the entry is erased below and callbacks may append to the queue and move
        // its storage.
        SceneRequest request = w.SceneRequests[handled];
        // Requests are queued in frame order, so the first one that is too new ends the loop. One
        // made in frame 5 waits while frame is 5 and runs in frame 6.
        if (request.RequestedFrame >= frame)
            break;
        // A held load stays at the front and is checked again on the next call; everything behind
        // it, unloads included, waits too. Building has not started at this point.
        if (!request.Unload && !request.Operation->AllowSceneActivation)
        {
            Lifecycle::SetProgress(*request.Operation, 0.9f);
            break;
        }
        // Erasing brings the next request to the same index, which is why `handled` is not
        // advanced.
        w.SceneRequests.erase(w.SceneRequests.begin() + static_cast<std::ptrdiff_t>(handled));
        if (request.Unload)
            Unload(request);
        else
            Load(request);
    }
}

} // namespace Detail

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string name, LoadSceneMode mode)
{
    // Shared by the queue and the caller, so the caller may drop it, as LoadScene does. An unknown
    // scene name shows up as an error only when the request is processed.
    auto op = std::make_shared<AsyncOperation>();
    Detail::SceneRequest request;
    request.Name = std::move(name);
    request.Mode = mode;
    request.Operation = op;
    request.RequestedFrame = Time::FrameCount();
    GetWorld().SceneRequests.push_back(std::move(request));
    return op;
}

void SceneManager::LoadScene(std::string name, LoadSceneMode mode)
{
    LoadSceneAsync(std::move(name), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene)
{
    auto op = std::make_shared<AsyncOperation>();
    if (!scene)
    {
        Lifecycle::CompleteOperation(*op, nullptr, "no scene given");
        return op;
    }
    Detail::SceneRequest request;
    request.Unload = true;
    // Reads the scene straight away, so the pointer must still be valid when this is called.
    request.Name = scene->Name();
    request.Target = scene;
    request.Operation = op;
    request.RequestedFrame = Time::FrameCount();
    GetWorld().SceneRequests.push_back(std::move(request));
    return op;
}

Scene* SceneManager::GetActiveScene()
{
    auto& w = GetWorld();
    if (w.ActiveScene && w.ActiveScene->IsLoaded())
        return w.ActiveScene;
    // Not just a query: this falls back to the first listed scene and makes it active.
    if (!w.Scenes.empty())
        return w.ActiveScene = w.Scenes.front().get();
    auto scene = std::make_unique<Scene>("Untitled");
    Lifecycle::SetLoaded(scene.get(), true);
    // Taken before the move below, which leaves `scene` null.
    w.ActiveScene = scene.get();
    w.Scenes.push_back(std::move(scene));
    return w.ActiveScene;
}

bool SceneManager::SetActiveScene(Scene* scene)
{
    auto& w = GetWorld();
    bool loaded =
        std::any_of(w.Scenes.begin(), w.Scenes.end(), [scene](const auto& s) { return s.get() == scene; });
    // A null or retired pointer is not in the list, so the test stops before dereferencing it. The
    // persistent scene is refused too, as it is held outside Scenes.
    if (!loaded || !scene->IsLoaded())
        return false;
    w.ActiveScene = scene;
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name)
{
    // With duplicate names, the scene listed first wins.
    for (auto& s : GetWorld().Scenes)
        if (s->Name() == name && s->IsLoaded())
            return s.get();
    return nullptr;
}

std::size_t SceneManager::SceneCount()
{
    std::size_t count = 0;
    for (auto& s : GetWorld().Scenes)
        if (s->IsLoaded())
            ++count;
    return count;
}

Scene* SceneManager::GetSceneAt(std::size_t index)
{
    std::vector<Scene*> loaded;
    for (auto& s : GetWorld().Scenes)
        if (s->IsLoaded())
            loaded.push_back(s.get());
    // The index counts loaded scenes only: with two loaded, 0 and 1 are valid and 2 throws.
    if (index >= loaded.size())
        throw std::out_of_range("SceneManager::GetSceneAt: index " + std::to_string(index) + " with " +
                                std::to_string(loaded.size()) + " loaded scenes");
    return loaded[index];
}

Scene* SceneManager::PersistentScene()
{
    auto& w = GetWorld();
    // Created on first use and kept apart from w.Scenes, so single loads do not destroy it and
    // SceneCount leaves it out.
    if (!w.KeptScene)
    {
        w.KeptScene = std::make_unique<Scene>("KeepAcrossScenes");
        Lifecycle::SetLoaded(w.KeptScene.get(), true);
    }
    return w.KeptScene.get();
}

SceneManager::ListenerId
SceneManager::AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener)
{
    return GetSources().Loaded.Add(std::move(listener));
}

void SceneManager::RemoveSceneLoadedListener(ListenerId id)
{
    GetSources().Loaded.Remove(id);
}

SceneManager::ListenerId SceneManager::AddSceneUnloadedListener(std::function<void(Scene&)> listener)
{
    return GetSources().Unloaded.Add(std::move(listener));
}

void SceneManager::RemoveSceneUnloadedListener(ListenerId id)
{
    GetSources().Unloaded.Remove(id);
}

void SceneManager::SetSceneSource(SceneSource source)
{
    GetSources().Source = std::move(source);
}

void SceneManager::RegisterSceneBuilder(std::string name, std::function<void(Scene&)> builder)
{
    // Registering a name again replaces its earlier builder.
    GetSources().Builders.insert_or_assign(std::move(name), std::move(builder));
}

void SceneManager::UnregisterSceneBuilder(std::string_view name)
{
    auto& builders = GetSources().Builders;
    if (auto found = builders.find(name); found != builders.end())
        builders.erase(found);
}

} // namespace Engine
