#pragma once
// Internal state of the engine world and the operations that touch private
// parts of objects. Only engine/core sources include this.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace Engine::Detail
{

struct DestroyRequest
{
    Object* Target;
    float DueTime;
};

struct SceneRequest
{
    bool Unload = false;
    std::string Name;
    LoadSceneMode Mode = LoadSceneMode::Single;
    Scene* Target = nullptr;
    std::shared_ptr<AsyncOperation> Operation;
    std::int64_t RequestedFrame = 0;
};

struct World
{
    // Every live component in creation order; null slots are compacted when
    // no iteration runs.
    std::vector<Component*> Components;
    int IterationDepth = 0;
    bool NeedsCompaction = false;

    // Started, active and enabled components that have each per-frame
    // callback (Update, LateUpdate, FixedUpdate); null slots as above.
    std::vector<Component*> PerFrame[3];
    bool PerFrameNeedsCompaction = false;

    std::vector<Component*> PendingStart;
    std::vector<DestroyRequest> DestroyQueue;
    // Destroyed objects, freed at the end of the frame.
    std::vector<std::unique_ptr<Object>> Graveyard;

    int BatchDepth = 0;
    std::vector<GameObject*> BatchQueue;

    std::vector<std::unique_ptr<Scene>> Scenes;
    std::unique_ptr<Scene> KeptScene;
    std::vector<std::unique_ptr<Scene>> RetiredScenes;
    Scene* ActiveScene = nullptr;
    std::vector<Scene*> BuildTargets;
    std::vector<SceneRequest> SceneRequests;

    bool InFrame = false;
};

World& GetWorld();

enum class Callback
{
    Awake,
    OnEnable,
    Start,
    Update,
    LateUpdate,
    FixedUpdate,
    OnDisable,
    OnDestroy,
    OnTriggerEnter,
    OnTriggerExit,
};

const char* ToString(Callback callback);

struct Lifecycle
{
    // Calls one callback, catching and logging exceptions.
    static void Call(Component* c, Callback callback);
    static void SendTrigger(GameObject& target, Collider& other, bool enter);
    static void LogException(const Component* c, const char* callbackName, const char* what);

    // Brings component state in line with its object's activity: Awake,
    // OnEnable or OnDisable as needed. Deferred while a batch is open.
    static void Refresh(Component* c, bool allowDefer = true);
    static void RefreshTree(GameObject* go);
    static void RefreshTreeNow(GameObject* go);
    static void MarkDestroying(GameObject* go);
    static void FinishDestroy(GameObject* go);

    static void RunPendingStarts();
    template <Callback C> static void RunPerFrame();

    static void List(Component* c);
    static void Unlist(Component* c);
    static void Register(Component* c, GameObject* go);
    static void Unregister(Component* c);
    static void Compact();

    static void DestroyNow(Object* obj);
    static void DestroyComponentNow(Component* c);
    static void RemoveQueued(Object* obj);
    static void DestroyGameObjectNow(GameObject* go);
    static void ProcessDestroyQueue();
    static void FlushGraveyard();

    static bool ActiveInHierarchy(const GameObject* go);
    static void MoveToScene(GameObject* go, Scene* scene);
    static void AddToScene(std::unique_ptr<GameObject> go, Scene* scene);
    // Takes the object out of its scene's list; nullptr when it is not there.
    static std::unique_ptr<GameObject> TakeFromScene(GameObject* go);
    static void RemoveFromScene(GameObject* go);
    static bool HasObjects(const Scene* scene) { return scene->objects.size() > scene->emptySlots; }
    static Scene* CreationScene();
    static bool IsIterable(const Scene* scene);

    static void ProcessSceneRequests();
    static void DestroySceneObjects(Scene* scene);
    static void RetireScene(Scene* scene);

    static std::uint32_t& State(Component* c) { return c->state; }
    static GameObject*& Owner(Component* c) { return c->gameObject; }
    static std::vector<std::unique_ptr<Component>>& ComponentsOf(GameObject* go) { return go->components; }
    // Null slots are objects taken out since the last compaction.
    static std::vector<std::unique_ptr<GameObject>>& ObjectsOf(Scene* s) { return s->objects; }
    static void SetLoaded(Scene* s, bool loaded) { s->loaded = loaded; }
    static void CompleteOperation(AsyncOperation& op, Scene* loaded, std::string error)
    {
        op.Complete(loaded, std::move(error));
    }
    static void SetProgress(AsyncOperation& op, float progress) { op.progress = progress; }
    static void NotifyDestroyed(Object* o) { o->NotifyDestroyed(); }
    static bool& DestroyQueued(Object* o) { return o->destroyQueued; }
    static float& DestroyDueTime(Object* o) { return o->destroyDueTime; }
    static void MarkDestroyed(Object* o) { o->destroyed = true; }
};

} // namespace Engine::Detail
