// Deferred, delayed and immediate destruction, destroy listeners, and
// changes to the world made from inside callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"
#include "tests/engine/core/Probe.h"

using namespace Engine;
using EngineTest::AddProbe;
using EngineTest::CallLog;
using EngineTest::Probe;

namespace
{

// The call log is shared by all tests that use probes, so it is emptied before and after each one.
// Every step of the runner is a frame of 0.1 s, which the delays below are chosen against.
class Destruction : public testing::Test
{
protected:
    void SetUp() override { CallLog().clear(); }
    void TearDown() override { CallLog().clear(); }
    Testing::FrameRunner runner{0.1f};
};

TEST_F(Destruction, DeferredDestroyKeepsObjectFindableUntilEndOfFrame)
{
    auto* go = GameObject::Create("Doomed");
    bool seenInEndOfFrame = false;
    // The hook observes the last phase of the frame. Finding the object there shows that deferred
    // destruction happens after the EndOfFrame hooks, yet before Step returns.
    auto hook = FrameHooks::Add(FramePhase::EndOfFrame,
                                [&] { seenInEndOfFrame = GameObject::Find("Doomed") != nullptr; });
    Destroy(go);
    EXPECT_FALSE(go->IsDestroyed());
    EXPECT_EQ(GameObject::Find("Doomed"), go);
    runner.Step();
    FrameHooks::Remove(hook);
    EXPECT_TRUE(seenInEndOfFrame);
    EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->RootCount(), 0u);
}

TEST_F(Destruction, DelayedDestroyWaitsForScaledTime)
{
    auto* go = GameObject::Create("Later");
    bool destroyed = false;
    go->AddDestroyListener([&] { destroyed = true; });
    // The delay lies between two frame times, 0.3 and 0.4, so the result does not depend on how
    // the sum of 0.1 steps is rounded.
    Destroy(go, 0.35f);
    runner.Step(3); // t = 0.3
    EXPECT_FALSE(destroyed);
    // Five more frames would bring unscaled time to 0.8. The object surviving them proves that the
    // delay is measured in scaled time.
    Time::SetTimeScale(0.f);
    runner.Step(5); // scaled time stands still
    EXPECT_FALSE(destroyed);
    Time::SetTimeScale(1.f);
    runner.Step(1); // t = 0.4
    EXPECT_TRUE(destroyed);
}

TEST_F(Destruction, DestroyTwiceKeepsTheEarlierTimeAndRunsOnce)
{
    auto* go = GameObject::Create("Twice");
    int destroyed = 0;
    go->AddDestroyListener([&] { ++destroyed; });
    // The requests ask for 5 s, for the end of this frame, and for 1 s. The earliest wins and the
    // later call does not postpone it, so one step of 0.1 s is enough, and the listener runs a
    // single time.
    Destroy(go, 5.f);
    Destroy(go);
    Destroy(go, 1.f);
    runner.Step();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Destruction, ObjectDestroyedOtherwiseLeavesTheDelayedQueue)
{
    auto* go = GameObject::Create("Gone");
    Destroy(go, 1.f);
    DestroyImmediate(go);
    // Twenty steps make 2 s, well past the 1 s at which the delayed request would have fired.
    runner.Step(20); // would touch freed memory if still queued (caught by sanitizers)
    EXPECT_EQ(SceneManager::GetActiveScene()->RootCount(), 0u);
}

// Removal leaves empty slots in the scene's list and compacts it now and
// then: the survivors keep their creation order through both, and an object
// moved out of the scene afterwards takes only itself along.
TEST_F(Destruction, SurvivorsKeepCreationOrderWhileManyObjectsGo)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < 12; ++i)
        objects.push_back(GameObject::Create("o" + std::to_string(i)));
    std::vector<GameObject*> survivors;
    // Keeps o0, o3, o6 and o9 and destroys the eight others, so gaps appear between all survivors.
    for (int i = 0; i < 12; ++i)
        if (i % 3 == 0)
            survivors.push_back(objects[i]);
        else
            DestroyImmediate(objects[i]);
    Scene* scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene->RootGameObjects(), survivors);
    EXPECT_EQ(GameObject::Find("o9"), objects[9]);

    // Moves o3 out of the active scene. The list must then read o0, o6, o9, late, which gives the
    // root count of 4, while Find still reaches o3 because it is not limited to that scene.
    KeepAcrossScenes(survivors[1]);
    survivors.erase(survivors.begin() + 1);
    auto* late = GameObject::Create("late");
    survivors.push_back(late);
    EXPECT_EQ(scene->RootGameObjects(), survivors);
    runner.Step();
    EXPECT_EQ(GameObject::Find("o3"), objects[3]);
    EXPECT_EQ(scene->RootCount(), 4u);
}

// Components destroyed while they wait for Start (the same frame or between
// frames, deferred requests pending) never start, and the frames after their
// memory is gone run without touching it.
TEST_F(Destruction, ComponentsDestroyedBeforeStartNeverStart)
{
    auto* early = GameObject::Create("Early");
    AddProbe(early, "E");
    auto* kept = GameObject::Create("Kept");
    AddProbe(kept, "K");
    // The delayed request is still pending when the object is destroyed at once, so both the start
    // list and the delayed queue have to forget it.
    Destroy(early, 2.f);
    DestroyImmediate(early);
    auto* inFrame = GameObject::Create("InFrame");
    auto hook = FrameHooks::Add(FramePhase::Update,
                                [&]
                                {
                                    // The hook runs in every frame; clearing inFrame limits the
                                    // work to the first. The probe is added and destroyed within
                                    // one Update phase, so it logs OnDestroy but must not log
                                    // Start.
                                    if (inFrame)
                                    {
                                        AddProbe(inFrame, "F");
                                        DestroyImmediate(inFrame);
                                        inFrame = nullptr;
                                    }
                                });
    // Thirty steps make 3 s, which passes the 2 s delay requested for the first object.
    runner.Step(30);
    FrameHooks::Remove(hook);
    const std::string log = EngineTest::JoinedLog();
    EXPECT_EQ(log.find("E.Start"), std::string::npos) << log;
    EXPECT_EQ(log.find("F.Start"), std::string::npos) << log;
    EXPECT_NE(log.find("K.Start"), std::string::npos) << log;
    EXPECT_NE(log.find("F.OnDestroy"), std::string::npos) << log;
}

TEST_F(Destruction, ListenersOfComponentsRunWhenTheirObjectIsDestroyed)
{
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child");
    child->GetTransform()->SetParent(parent->GetTransform());
    auto* probe = AddProbe(child, "C");
    std::vector<std::string> order;
    probe->AddDestroyListener([&] { order.push_back("component"); });
    child->AddDestroyListener([&] { order.push_back("child"); });
    // Removed again before the destruction, so its entry must be missing from the recorded order.
    auto removed = parent->AddDestroyListener([&] { order.push_back("removed"); });
    parent->RemoveDestroyListener(removed);
    parent->AddDestroyListener([&] { order.push_back("parent"); });
    Destroy(parent);
    runner.Step();
    // Destruction works from the inside out: a component's listeners run before those of its
    // object, and a child's before its parent's.
    EXPECT_EQ(order, (std::vector<std::string>{"component", "child", "parent"}));
}

TEST_F(Destruction, ListenerAddedToDestroyedObjectRunsAtOnce)
{
    auto* go = GameObject::Create("go");
    DestroyImmediate(go);
    bool ran = false;
    go->AddDestroyListener([&] { ran = true; }); // memory still valid until the end of the frame
    EXPECT_TRUE(ran);
}

TEST_F(Destruction, WeakRefReadsNullOnceDestroyedAndAfterTheMemoryIsGone)
{
    auto* go = GameObject::Create("go");
    auto* probe = AddProbe(go, "P");
    WeakRef<GameObject> ref = go;
    WeakRef<Probe> probeRef = probe;
    WeakRef<GameObject> empty;
    EXPECT_EQ(ref.Get(), go);
    EXPECT_EQ(probeRef->Label, "P");
    EXPECT_FALSE(empty);
    // A pending request does not clear the reference: the object counts as alive until the end of
    // the frame, and only then does the reference read null.
    Destroy(go);
    EXPECT_TRUE(ref);
    runner.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(probeRef.Get(), nullptr);
    // More frames let the object's memory be released. The reference must still answer null, so it
    // cannot look into the object to find out.
    runner.Step(2);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(Destruction, TransformCannotBeDestroyedAlone)
{
    auto* go = GameObject::Create("go");
    // Both the immediate and the deferred request are ignored for a transform, so code may rely on
    // a living object having one.
    DestroyImmediate(go->GetTransform());
    Destroy(go->GetTransform());
    runner.Step();
    EXPECT_FALSE(go->IsDestroyed());
    EXPECT_NE(go->GetTransform(), nullptr);
}

TEST_F(Destruction, ChildrenAreDestroyedWithParentAndParentForgetsDestroyedChild)
{
    auto* parent = GameObject::Create("parent");
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->GetTransform()->SetParent(parent->GetTransform());
    // b hangs below a, not directly below parent, so destroying parent has to reach more than one
    // level down.
    b->GetTransform()->SetParent(a->GetTransform());
    auto* other = GameObject::Create("other");
    other->GetTransform()->SetParent(parent->GetTransform());
    DestroyImmediate(other);
    // Two children were attached and one was destroyed, so the parent must have dropped its link
    // to it already.
    EXPECT_EQ(parent->GetTransform()->ChildCount(), 1u);
    DestroyImmediate(parent);
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_TRUE(b->IsDestroyed());
    EXPECT_EQ(SceneManager::GetActiveScene()->GameObjects().size(), 0u);
}

TEST_F(Destruction, OnDestroyMayDestroyAndCreateObjects)
{
    auto* first = AddProbe(GameObject::Create("first"), "F");
    auto* second = AddProbe(GameObject::Create("second"), "S");
    WeakRef<Probe> secondRef = second;
    // Runs while the end-of-frame destruction is under way. The new request for the second object
    // must be carried out in the same step, and the object created here must survive it.
    first->Actions["OnDestroy"] = [second](Probe&)
    {
        Destroy(second->GetGameObject());
        GameObject::Create("spawned");
    };
    Destroy(first->GetGameObject());
    runner.Step();
    EXPECT_FALSE(secondRef);
    EXPECT_NE(GameObject::Find("spawned"), nullptr);
}

TEST_F(Destruction, ComponentsAddedAndDestroyedInsideCallbacksAreSafe)
{
    // One probe adds a probe every Update and destroys the previous one at once.
    auto* go = GameObject::Create("churn");
    auto* spawner = AddProbe(go, "S");
    Probe* previous = nullptr;
    int added = 0;
    // Changes the object's component list while the frame is updating components. The list
    // therefore has to tolerate both a removal and an addition during the pass.
    spawner->Actions["Update"] = [&](Probe& self)
    {
        if (previous)
            DestroyImmediate(previous);
        previous = AddProbe(self.GetGameObject(), "N" + std::to_string(added++));
    };
    runner.Step(10);
    // Ten frames add N0 to N9, and each addition after the first is preceded by destroying its
    // forerunner. Nine are gone and N9 remains beside the spawner.
    EXPECT_EQ(added, 10);
    EXPECT_EQ(go->GetComponents<Probe>().size(), 2u); // the spawner and the newest
}

TEST_F(Destruction, AddComponentToDestroyedObjectFails)
{
    auto* go = GameObject::Create("go");
    DestroyImmediate(go);
    // The failure is reported by a null result and not by an exception, so a caller that may hold
    // a destroyed object has to check it.
    EXPECT_EQ(go->AddComponent<Probe>(), nullptr);
}

} // namespace
