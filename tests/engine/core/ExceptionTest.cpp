// An exception thrown by a component callback or a frame hook is logged
// with the object, component type and callback, and the frame goes on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "tests/engine/core/ErrorCapture.h"

using namespace Engine;

namespace
{

// Throws std::runtime_error from the one callback whose name equals Where. The text ends with that
// name, as in "boom in Update", so a log line can be traced back to the callback that threw.
class Thrower : public Component
{
public:
    std::string Where;
    int Updates = 0;

protected:
    void Awake() override { Maybe("Awake"); }
    void Start() override { Maybe("Start"); }
    void Update() override
    {
        // Counted before the throw, so a frame whose Update throws still counts. The tests read
        // this to tell whether the engine kept calling the component.
        ++Updates;
        Maybe("Update");
    }
    void OnDestroy() override { Maybe("OnDestroy"); }

private:
    void Maybe(const char* callback)
    {
        if (Where == callback)
            throw std::runtime_error(std::string("boom in ") + callback);
    }
};

class Counter : public Component
{
public:
    int Updates = 0;
    int LateUpdates = 0;

protected:
    void Update() override { ++Updates; }
    void LateUpdate() override { ++LateUpdates; }
};

using Testing::ErrorCapture;

TEST(CallbackExceptions, UpdateThrowingIsLoggedAndOthersRun)
{
    // The expected log line below spells the type as "Thrower", the name registered here.
    ComponentRegistry::Register<Thrower>("Thrower");
    Testing::FrameRunner runner;
    ErrorCapture capture;
    auto* bad = GameObject::Create("Crate")->AddComponent<Thrower>();
    // Set after AddComponent, which is early enough for Update because that only runs once the
    // runner steps.
    bad->Where = "Update";
    auto* good = GameObject::Create("Other")->AddComponent<Counter>();
    runner.Step(3);
    EXPECT_EQ(bad->Updates, 3); // still called every frame
    EXPECT_EQ(good->Updates, 3);
    EXPECT_EQ(good->LateUpdates, 3);
    // Three frames with one throw each give three lines: a repeated error is neither merged nor a
    // reason to stop calling the component.
    ASSERT_EQ(capture.Errors.size(), 3u);
    EXPECT_EQ(capture.Errors[0], "Exception in Thrower.Update of 'Crate': boom in Update");
}

TEST(CallbackExceptions, ThrowingInAwakeStartOrOnDestroyKeepsTheLifecycleGoing)
{
    for (const char* where : {"Awake", "Start", "OnDestroy"})
    {
        SCOPED_TRACE(where);
        Testing::FrameRunner runner;
        ErrorCapture capture;
        auto* go = GameObject::Create("Box");
        // The raw pointer is kept so that Where can be set before AddComponent runs Awake.
        // Ownership passes to the object two lines below, where the pointer is wrapped in a
        // unique_ptr again.
        auto* thrower = std::make_unique<Thrower>().release();
        thrower->Where = where;
        go->AddComponent(std::unique_ptr<Component>(thrower));
        runner.Step(2);
        // Updates must reach 2 even when Awake or Start threw, so a failed callback does not take
        // the component out of the frame.
        EXPECT_EQ(thrower->Updates, 2);
        WeakRef<GameObject> ref = go;
        Destroy(go);
        // The object must be gone once this step ends, even if OnDestroy threw. The thrower
        // pointer is not used after this point.
        runner.Step();
        EXPECT_FALSE(ref);
        ASSERT_EQ(capture.Errors.size(), 1u);
        EXPECT_NE(capture.Errors[0].find(where), std::string::npos);
        EXPECT_NE(capture.Errors[0].find("'Box'"), std::string::npos);
    }
}

TEST(CallbackExceptions, FrameHookThrowingIsLoggedAndLaterHooksRun)
{
    Testing::FrameRunner runner;
    ErrorCapture capture;
    int later = 0;
    // Order -1 puts this hook ahead of the second one, which uses the default order, so later can
    // only reach 2 if the phase carries on after the throw.
    auto first = FrameHooks::Add(
        FramePhase::Update, [] { throw std::runtime_error("hook failed"); }, -1);
    auto second = FrameHooks::Add(FramePhase::Update, [&] { ++later; });
    runner.Step(2);
    FrameHooks::Remove(first);
    FrameHooks::Remove(second);
    EXPECT_EQ(later, 2);
    ASSERT_EQ(capture.Errors.size(), 2u);
    EXPECT_EQ(capture.Errors[0], "Exception in Update frame hook: hook failed");
}

namespace Physics
{
// Only its address matters here: the physics module owns the real one.
struct FakeColliderTag
{
};
} // namespace Physics

class TriggerListener : public Component
{
public:
    std::vector<std::string> Seen;
    bool Throw = false;

protected:
    void OnTriggerEnter(Collider&) override
    {
        // Recorded before the throw, so Seen also holds the call that fails.
        Seen.push_back("enter");
        if (Throw)
            throw std::runtime_error("trigger failed");
    }
    void OnTriggerExit(Collider&) override { Seen.push_back("exit"); }
};

TEST(Triggers, ReachAwakeComponentsOfActiveObjectsAndExceptionsAreContained)
{
    Testing::FrameRunner runner;
    ErrorCapture capture;
    auto* go = GameObject::Create("Hole");
    auto* thrower = go->AddComponent<TriggerListener>();
    thrower->Throw = true;
    auto* disabled = go->AddComponent<TriggerListener>();
    // A disabled component still gets trigger calls: both listeners are expected to see enter and
    // exit.
    disabled->SetEnabled(false);
    Physics::FakeColliderTag tag;
    auto& other = reinterpret_cast<Collider&>(tag);
    SendTriggerEnter(*go, other);
    SendTriggerExit(*go, other);
    EXPECT_EQ(thrower->Seen, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(disabled->Seen, (std::vector<std::string>{"enter", "exit"}));
    ASSERT_EQ(capture.Errors.size(), 1u);
    EXPECT_EQ(capture.Errors[0], "Exception in " + std::string(thrower->TypeName()) +
                                     ".OnTriggerEnter of 'Hole': trigger failed");
    // With the object inactive the next enter is dropped, so Seen stays at its two earlier
    // entries.
    go->SetActive(false);
    SendTriggerEnter(*go, other);
    EXPECT_EQ(thrower->Seen.size(), 2u);
}

} // namespace
