/*
 * Drives one frame at a time through scene requests, fixed steps, updates, rendering hooks and
 * queued destruction, and can tear the whole world down again. RunFrame interleaves component
 * callbacks from Lifecycle with the hooks of the matching phase, so components run before the
 * hooks of FixedUpdate, Update and LateUpdate. Destroy only queues an object with a due time; the
 * queue is processed at the end of a frame.
 */
#include "engine/core/FrameLoop.h"

#include <algorithm>

#include "engine/core/FrameHooks.h"
#include "engine/core/LogSink.h"
#include "engine/core/Time.h"
#include "engine/core/detail/TimeControl.h"
#include "engine/core/detail/World.h"

namespace Engine
{

using Detail::Callback;
using Detail::GetWorld;
using Detail::Lifecycle;

namespace
{
// Seconds not yet consumed by fixed steps, carried between frames: with a 0.02 s step, a 0.05 s
// delta runs two steps and leaves 0.01.
double fixedAccumulator = 0.0;
}

void FrameLoop::RunFrames(int frames, float frameSeconds)
{
    for (int i = 0; i < frames; ++i)
        RunFrame(frameSeconds);
}

// The condition is tested only after a frame, so at least one runs even if it already holds; with
// maxFrames of 0 or less it is never called and the result is false.
bool FrameLoop::RunFramesUntil(const std::function<bool()>& done, float frameSeconds, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i)
    {
        RunFrame(frameSeconds);
        if (done())
            return true;
    }
    return false;
}

void FrameLoop::RunFrame(float unscaledDeltaSeconds)
{
    auto& w = GetWorld();
    if (w.InFrame)
    {
        Log::Write(Log::Level::Error, "FrameLoop::RunFrame called from inside a frame; ignored");
        return;
    }
    w.InFrame = true;
    float delta = std::clamp(unscaledDeltaSeconds, 0.f, Time::MaximumDeltaTime());
    Detail::TimeControl::BeginFrame(delta);
    Lifecycle::Compact();

    Lifecycle::ProcessSceneRequests();
    FrameHooks::Run(FramePhase::BeforeUpdate);

    Lifecycle::RunPendingStarts();
    fixedAccumulator += Time::DeltaTime();
    const double step = Time::FixedDeltaTime();
    // A tiny tolerance so 0.02 s frames step exactly once despite rounding.
    while (fixedAccumulator + 1e-7 >= step)
    {
        fixedAccumulator -= step;
        Detail::TimeControl::SetInFixedStep(true);
        Lifecycle::RunPerFrame<Callback::FixedUpdate>();
        FrameHooks::Run(FramePhase::FixedUpdate);
        FrameHooks::Run(FramePhase::AfterFixedStep);
        Detail::TimeControl::SetInFixedStep(false);
    }
    // The tolerance lets a step run slightly early, which can leave a tiny negative remainder.
    if (fixedAccumulator < 0.0)
        fixedAccumulator = 0.0;

    Lifecycle::RunPendingStarts();
    Lifecycle::RunPerFrame<Callback::Update>();
    FrameHooks::Run(FramePhase::Update);

    Lifecycle::RunPerFrame<Callback::LateUpdate>();
    FrameHooks::Run(FramePhase::LateUpdate);

    FrameHooks::Run(FramePhase::Render);
    FrameHooks::Run(FramePhase::EndOfFrame);

    // Queued destruction waits for the last hooks, so an object passed to Destroy in Update is
    // still there for LateUpdate and Render.
    Lifecycle::ProcessDestroyQueue();
    Lifecycle::Compact();
    Lifecycle::FlushGraveyard();
    w.InFrame = false;
}

bool FrameLoop::InFrame()
{
    return GetWorld().InFrame;
}

void FrameLoop::ResetWorld()
{
    auto& w = GetWorld();
    w.SceneRequests.clear();
    w.DestroyQueue.clear();
    // Copied first, so the loops below do not walk w.Scenes while scenes are being retired.
    std::vector<Scene*> scenes;
    for (auto& s : w.Scenes)
        scenes.push_back(s.get());
    for (Scene* s : scenes)
        Lifecycle::DestroySceneObjects(s);
    if (w.KeptScene)
        Lifecycle::DestroySceneObjects(w.KeptScene.get());
    for (Scene* s : scenes)
        Lifecycle::RetireScene(s);
    // Cleared a second time because OnDestroy callbacks run above and may have queued more
    // objects.
    w.DestroyQueue.clear();
    w.PendingStart.clear();
    for (auto& list : w.PerFrame)
        list.clear();
    w.PerFrameNeedsCompaction = false;
    w.BatchQueue.clear();
    w.BatchDepth = 0;
    w.BuildTargets.clear();
    w.ActiveScene = nullptr;
    w.IterationDepth = 0;
    Lifecycle::Compact();
    Lifecycle::FlushGraveyard();
    w.RetiredScenes.clear();
    w.KeptScene.reset();
    w.InFrame = false;
    fixedAccumulator = 0.0;
    Detail::TimeControl::Reset();
}

void Destroy(Object* obj, float delaySeconds)
{
    if (!obj || obj->IsDestroyed())
        return;
    auto& w = GetWorld();
    float due = Time::TimeSinceStart() + std::max(0.f, delaySeconds);
    // A repeated call can only bring destruction forward: due at 15 s, then called at 11 s with a
    // delay of 1, the object goes at 12 s. The queue entry and the object's own due time must
    // agree.
    if (Lifecycle::DestroyQueued(obj))
    {
        for (auto& request : w.DestroyQueue)
            if (request.Target == obj)
                request.DueTime = std::min(request.DueTime, due);
        Lifecycle::DestroyDueTime(obj) = std::min(Lifecycle::DestroyDueTime(obj), due);
        return;
    }
    Lifecycle::DestroyQueued(obj) = true;
    Lifecycle::DestroyDueTime(obj) = due;
    w.DestroyQueue.push_back({obj, due});
}

void DestroyImmediate(Object* obj)
{
    Lifecycle::DestroyNow(obj);
}

void KeepAcrossScenes(GameObject* obj)
{
    if (!obj || obj->IsDestroyed())
        return;
    // The whole hierarchy moves, even when a child is passed.
    GameObject* root = obj->GetTransform()->Root()->GetGameObject();
    Lifecycle::MoveToScene(root, SceneManager::PersistentScene());
}

} // namespace Engine
