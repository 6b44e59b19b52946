// Lifecycle order across creation, enabling, activation and destruction: each
// case runs a script and compares the recorded calls ("|" marks a frame).
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "tests/engine/core/Probe.h"

using namespace Engine;
using EngineTest::AddProbe;
using EngineTest::CallLog;
using EngineTest::Probe;

namespace
{

// Owns the runner for one case, so each script starts with a new one.
struct World
{
    Testing::FrameRunner Runner{0.02f}; // exactly one fixed step per frame
    void Step()
    {
        // The marker goes in before the frame runs, so calls made between two steps stand before
        // the next bar and the frame's own calls after it.
        CallLog().push_back("|");
        Runner.Step();
    }
};

struct LifecycleCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits or underscores.
    const char* Name;
    std::function<void(World&)> Script;
    // Entries are separated by single spaces, as JoinedLog writes them. Where a string is split
    // over several literals, the space at the end of each piece is part of the comparison.
    const char* Expected;
};

const LifecycleCase lifecycleCases[] = {
    {"AddToActiveObject",
     [](World& w)
     {
         // Awake and OnEnable run inside AddComponent, before the first bar, while Start waits for
         // the next frame.
         AddProbe(GameObject::Create("go"), "A");
         w.Step();
         // A second frame shows that Start is not repeated.
         w.Step();
     },
     "A.Awake A.OnEnable | A.Start A.FixedUpdate A.Update A.LateUpdate | A.FixedUpdate A.Update "
     "A.LateUpdate"},
    {"AddToInactiveObjectWaitsForActivation",
     [](World& w)
     {
         auto* go = GameObject::Create("go");
         go->SetActive(false);
         AddProbe(go, "A");
         w.Step();
         // Activation falls between the two steps, so Awake and OnEnable land after the first bar
         // and Start after the second.
         go->SetActive(true);
         w.Step();
     },
     "| A.Awake A.OnEnable | A.Start A.FixedUpdate A.Update A.LateUpdate"},
    {"DisabledComponentIsAwokenButNotEnabledOrStarted",
     [](World& w)
     {
         auto* go = GameObject::Create("go");
         go->SetActive(false);
         // Disabled while the object is still inactive, so Awake has not run yet. Activation then
         // runs Awake alone.
         AddProbe(go, "A")->SetEnabled(false);
         go->SetActive(true);
         w.Step();
         go->GetComponent<Probe>()->SetEnabled(true);
         w.Step();
     },
     "A.Awake | A.OnEnable | A.Start A.FixedUpdate A.Update A.LateUpdate"},
    {"DisableBeforeStartDelaysStart",
     [](World& w)
     {
         auto* a = AddProbe(GameObject::Create("go"), "A");
         // OnEnable has already run, so this records OnDisable. The frame that follows skips
         // Start, which stays pending until the component is enabled again.
         a->SetEnabled(false);
         w.Step();
         a->SetEnabled(true);
         w.Step();
     },
     "A.Awake A.OnEnable A.OnDisable | A.OnEnable | A.Start A.FixedUpdate A.Update A.LateUpdate"},
    {"DeactivatingParentDisablesChildrenOnceAndReactivationDoesNotRestart",
     [](World& w)
     {
         auto* parent = GameObject::Create("parent");
         auto* child = GameObject::Create("child");
         child->GetTransform()->SetParent(parent->GetTransform());
         AddProbe(parent, "P");
         AddProbe(child, "C");
         w.Step();
         // Drops the setup calls so that the expected text covers the toggling alone.
         CallLog().clear();
         parent->SetActive(false);
         child->SetActive(false); // already inactive in the hierarchy: nothing
         // The child's own flag is true again, so activating the parent below brings back both
         // objects. Neither gets a second Awake or Start.
         child->SetActive(true);
         w.Step();
         parent->SetActive(true);
         w.Step();
     },
     "P.OnDisable C.OnDisable | P.OnEnable C.OnEnable | P.FixedUpdate C.FixedUpdate P.Update C.Update "
     "P.LateUpdate "
     "C.LateUpdate"},
    {"DestroyRunsAtEndOfFrameDisablingTreeBeforeDestroying",
     [](World& w)
     {
         auto* parent = GameObject::Create("parent");
         auto* child = GameObject::Create("child");
         child->GetTransform()->SetParent(parent->GetTransform());
         AddProbe(parent, "P");
         AddProbe(child, "C");
         w.Step();
         CallLog().clear();
         // Only marks the tree for removal. The next frame still runs all its updates, and then
         // both OnDisable calls come before the first OnDestroy.
         Destroy(parent);
         w.Step();
         // Leaves a bar with nothing after it, which proves that the destroyed probes get no more
         // calls.
         w.Step();
     },
     "| P.FixedUpdate C.FixedUpdate P.Update C.Update P.LateUpdate C.LateUpdate P.OnDisable C.OnDisable "
     "P.OnDestroy "
     "C.OnDestroy |"},
    {"DestroyingComponentOnInactiveNeverAwokenObjectCallsNothing",
     [](World& w)
     {
         auto* go = GameObject::Create("go");
         go->SetActive(false);
         // Awake never ran on this component, so there is nothing to pair with OnDisable or
         // OnDestroy and neither is called.
         Destroy(AddProbe(go, "A"));
         w.Step();
     },
     "|"},
    {"DestroyComponentOnly",
     [](World& w)
     {
         auto* go = GameObject::Create("go");
         auto* a = AddProbe(go, "A");
         AddProbe(go, "B");
         // Takes effect at once, before the first frame, so A never starts. The object and its
         // other component carry on.
         DestroyImmediate(a);
         w.Step();
     },
     "A.Awake A.OnEnable B.Awake B.OnEnable A.OnDisable A.OnDestroy | B.Start B.FixedUpdate B.Update "
     "B.LateUpdate"},
    {"ComponentAddedInUpdateStartsNextFrame",
     [](World& w)
     {
         auto* go = GameObject::Create("go");
         auto* a = AddProbe(go, "A");
         a->Actions["Update"] = [](Probe& self)
         {
             // Without this, A would add another B in every frame.
             self.Actions.erase("Update");
             // B wakes and is enabled inside A's Update, but it gets no LateUpdate in this frame
             // because it has not started.
             AddProbe(self.GetGameObject(), "B");
         };
         w.Step();
         w.Step();
     },
     "A.Awake A.OnEnable | A.Start A.FixedUpdate A.Update B.Awake B.OnEnable A.LateUpdate | B.Start "
     "A.FixedUpdate "
     "B.FixedUpdate A.Update B.Update A.LateUpdate B.LateUpdate"},
    {"ObjectDestroyedByEarlierComponentStillUpdatesThisFrame",
     [](World& w)
     {
         auto* killer = AddProbe(GameObject::Create("killer"), "K");
         auto* victim = AddProbe(GameObject::Create("victim"), "V");
         w.Step();
         CallLog().clear();
         killer->Actions["Update"] = [victim](Probe& self)
         {
             // Destruction waits for the end of the frame, so V still gets its Update and
             // LateUpdate although K runs first.
             Destroy(victim->GetGameObject());
             // Erased so that the second step does not touch the victim again after it is gone.
             self.Actions.erase("Update");
         };
         w.Step();
         w.Step();
     },
     "| K.FixedUpdate V.FixedUpdate K.Update V.Update K.LateUpdate V.LateUpdate V.OnDisable V.OnDestroy | "
     "K.FixedUpdate K.Update K.LateUpdate"},
    {"DestroyImmediateInsideUpdateSkipsTheRestOfTheFrame",
     [](World& w)
     {
         auto* killer = AddProbe(GameObject::Create("killer"), "K");
         auto* victim = AddProbe(GameObject::Create("victim"), "V");
         w.Step();
         CallLog().clear();
         killer->Actions["Update"] = [victim](Probe& self)
         {
             self.Actions.erase("Update");
             // Unlike Destroy, this ends V in the middle of K's Update: OnDisable and OnDestroy
             // run right there, and V's Update and LateUpdate are skipped.
             DestroyImmediate(victim->GetGameObject());
         };
         w.Step();
     },
     "| K.FixedUpdate V.FixedUpdate K.Update V.OnDisable V.OnDestroy K.LateUpdate"},
    {"AwakeDeactivatingItsObjectSkipsOnEnable",
     [](World&)
     {
         auto* go = GameObject::Create("go");
         // The object starts inactive because AddProbe would otherwise run Awake before the action
         // below is in place.
         go->SetActive(false);
         auto* a = AddProbe(go, "A");
         a->Actions["Awake"] = [](Probe& self) { self.GetGameObject()->SetActive(false); };
         go->SetActive(true);
     },
     "A.Awake"},
    {"ReparentingUnderInactiveParentDisables",
     [](World&)
     {
         auto* inactive = GameObject::Create("inactive");
         inactive->SetActive(false);
         auto* go = GameObject::Create("go");
         AddProbe(go, "A");
         // The object's own flag stays true. It is the inactive parent that disables the probe,
         // and moving back to the top level enables it again.
         go->GetTransform()->SetParent(inactive->GetTransform());
         go->GetTransform()->SetParent(nullptr);
     },
     "A.Awake A.OnEnable A.OnDisable A.OnEnable"},
};

class LifecycleOrder : public testing::TestWithParam<LifecycleCase>
{
};

TEST_P(LifecycleOrder, MatchesExpectedCalls)
{
    // The log is one static list shared by the tests in this program, so entries left by an
    // earlier test would spoil the comparison.
    CallLog().clear();
    {
        // Lives in an inner scope: the log is compared while the world still exists, and whatever
        // its teardown records is cleared afterwards.
        World world;
        GetParam().Script(world);
        EXPECT_EQ(EngineTest::JoinedLog(), GetParam().Expected);
    }
    CallLog().clear();
}

// Uses the case name instead of an index, so a failure shows which script broke.
INSTANTIATE_TEST_SUITE_P(Cases, LifecycleOrder, testing::ValuesIn(lifecycleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Lifecycle, StateFlagsFollowCallbacks)
{
    Testing::FrameRunner runner;
    auto* go = GameObject::Create("go");
    auto* probe = AddProbe(go, "A");
    EXPECT_TRUE(probe->IsActiveAndEnabled());
    go->SetActive(false);
    EXPECT_FALSE(probe->IsActiveAndEnabled());
    EXPECT_FALSE(go->ActiveInHierarchy());
    // Enabled is the component's own flag and does not change with the object; IsActiveAndEnabled
    // combines the two.
    EXPECT_TRUE(probe->Enabled());
    DestroyImmediate(go);
    EXPECT_TRUE(go->IsDestroyed());
    EXPECT_TRUE(probe->IsDestroyed());
    CallLog().clear();
}

} // namespace
