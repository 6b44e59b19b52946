#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/physics/TriggerStreams.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace Engine::PhysicsTest
{
namespace
{

using Physics::World;

// A floating ball (no gravity) moving along x through trigger boxes.
class TriggerNotificationTest : public ::testing::Test
{
protected:
    Testing::FrameRunner runner{World::FixedStep};

    GameObject* Zone(const std::string& name, glm::vec3 at)
    {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        go->AddComponent<BoxCollider>()->SetIsTrigger(true);
        go->AddComponent<TriggerLog>();
        return go;
    }

    GameObject* Mover(glm::vec3 at, glm::vec3 velocity)
    {
        GameObject* go = Ball("Mover", at, 0.25f);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetVelocity(velocity);
        go->AddComponent<TriggerLog>();
        return go;
    }
};

TEST_F(TriggerNotificationTest, EnterOncePerOverlapExitOnLeavingReenterAfter)
{
    GameObject* zone = Zone("Zone", {0.f, 0.f, 0.f});
    GameObject* mover = Mover({-3.f, 0.f, 0.f}, {5.f, 0.f, 0.f});
    auto* zoneLog = zone->GetComponent<TriggerLog>();
    auto* moverLog = mover->GetComponent<TriggerLog>();
    Steps(runner, 100);
    // Both objects hear of it, each with the other collider.
    ASSERT_EQ(zoneLog->Entries.size(), 2u);
    EXPECT_TRUE(zoneLog->Entries[0].Enter);
    EXPECT_FALSE(zoneLog->Entries[1].Enter);
    EXPECT_EQ(zoneLog->Entries[0].Other, mover->GetComponent<SphereCollider>());
    ASSERT_EQ(moverLog->Entries.size(), 2u);
    EXPECT_EQ(moverLog->Entries[0].Other, zone->GetComponent<BoxCollider>());
    EXPECT_EQ(moverLog->Entries[0].Step, zoneLog->Entries[0].Step);

    mover->GetComponent<Rigidbody>()->SetVelocity({-5.f, 0.f, 0.f});
    Steps(runner, 100);
    ASSERT_EQ(zoneLog->Entries.size(), 4u);
    EXPECT_TRUE(zoneLog->Entries[2].Enter);
    EXPECT_FALSE(zoneLog->Entries[3].Enter);
}

TEST_F(TriggerNotificationTest, AChildColliderReportsItsTaggedObjectAndItsBody)
{
    GameObject* hole = Zone("Hole", {0.f, 0.f, 0.f});
    // Player layout: the body on the root, the tagged collider two levels below.
    GameObject* root = Mover({-3.f, 0.f, 0.f}, {5.f, 0.f, 0.f});
    root->GetComponent<SphereCollider>()->SetEnabled(false);
    GameObject* model = GameObject::Create("Model");
    model->GetTransform()->SetParent(root->GetTransform(), false);
    GameObject* shell = GameObject::Create("Shell");
    shell->SetTag("Player");
    shell->GetTransform()->SetParent(model->GetTransform(), false);
    shell->AddComponent<SphereCollider>()->SetRadius(0.25f);
    auto* shellLog = shell->AddComponent<TriggerLog>();
    Steps(runner, 25); // inside the hole's volume by now

    const auto& entries = hole->GetComponent<TriggerLog>()->Entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].OtherTag, "Player");
    EXPECT_EQ(entries[0].OtherName, "Shell");
    Collider* other = entries[0].Other;
    EXPECT_EQ(other->GetTransform()->Parent()->Parent(), root->GetTransform());
    EXPECT_EQ(other->AttachedRigidbody(), root->GetComponent<Rigidbody>());
    // The collider's own object and its body's object are told.
    EXPECT_EQ(shellLog->Count(true), 1);
    EXPECT_EQ(root->GetComponent<TriggerLog>()->Count(true), 1);
}

TEST_F(TriggerNotificationTest, SwitchedOffCollidersGiveNoMoreNotifications)
{
    GameObject* zone = Zone("Zone", {0.f, 0.f, 0.f});
    GameObject* mover = Mover({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    auto* zoneLog = zone->GetComponent<TriggerLog>();
    Steps(runner, 2);
    ASSERT_EQ(zoneLog->Entries.size(), 1u);

    auto* collider = mover->GetComponent<SphereCollider>();
    collider->SetEnabled(false); // no exit for a collider switched off
    Steps(runner, 3);
    EXPECT_EQ(zoneLog->Entries.size(), 1u);
    collider->SetEnabled(true); // on again inside: a new enter
    Steps(runner, 2);
    ASSERT_EQ(zoneLog->Entries.size(), 2u);
    EXPECT_TRUE(zoneLog->Entries[1].Enter);

    mover->SetActive(false); // the whole object off
    Steps(runner, 3);
    EXPECT_EQ(zoneLog->Entries.size(), 2u);
    mover->SetActive(true);
    Steps(runner, 2);
    EXPECT_EQ(zoneLog->Entries.size(), 3u);

    zone->GetComponent<BoxCollider>()->SetEnabled(false); // the trigger itself off
    Steps(runner, 3);
    EXPECT_EQ(zoneLog->Entries.size(), 3u);
}

TEST_F(TriggerNotificationTest, ObjectDestroyedInTheMiddleOfABatchIsSkipped)
{
    // Two zones entered in the same step; the first one told destroys the mover.
    GameObject* first = Zone("First", {0.f, 0.f, 0.f});
    GameObject* second = Zone("Second", {0.f, 0.f, 0.f});
    GameObject* mover = Mover({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    auto* firstLog = first->GetComponent<TriggerLog>();
    auto* secondLog = second->GetComponent<TriggerLog>();
    // Freed by the first zone's handler: only a weak reference may look at it after.
    const WeakRef<GameObject> moverRef(mover);
    firstLog->OnEnter = [&](Collider&) { DestroyImmediate(mover); };
    Steps(runner, 3);
    EXPECT_EQ(firstLog->Entries.size(), 1u);
    EXPECT_TRUE(secondLog->Entries.empty());
    EXPECT_FALSE(moverRef);
    Steps(runner, 3); // and nothing later either
    EXPECT_EQ(firstLog->Entries.size(), 1u);
    EXPECT_TRUE(secondLog->Entries.empty());
}

TEST_F(TriggerNotificationTest, ObjectsWhoseDestroyIsDueAreSkippedInTheBatch)
{
    // A merge: two balls meet, each one told destroys the other (deferred)
    // unless it is itself on the way out; only one of them may hear of it.
    for (const bool destroyParent : {false, true})
    {
        SCOPED_TRACE(destroyParent ? "the ball's parent destroyed" : "the ball destroyed");
        Testing::FrameRunner fresh{World::FixedStep};
        GameObject* balls[2] = {Mover({0.f, 0.f, 0.f}, {}), Mover({0.3f, 0.f, 0.f}, {})};
        balls[0]->GetComponent<SphereCollider>()->SetIsTrigger(true);
        for (GameObject* ball : balls)
        {
            GameObject* holder = GameObject::Create("Holder");
            ball->GetTransform()->SetParent(holder->GetTransform(), true);
        }
        int merges = 0;
        for (int i = 0; i < 2; ++i)
            balls[i]->GetComponent<TriggerLog>()->OnEnter = [&, other = balls[1 - i]](Collider&)
            {
                ++merges;
                Destroy(destroyParent ? other->GetTransform()->Parent()->GetGameObject() : other);
            };
        const WeakRef<GameObject> refs[2] = {balls[0], balls[1]};
        Steps(fresh, 1);
        EXPECT_EQ(merges, 1);
        EXPECT_EQ(static_cast<bool>(refs[0]) + static_cast<bool>(refs[1]), 1); // one merged away
    }

    // Queued before the step: neither the object nor a zone it entered hear
    // of it; a later Destroy leaves it in play until then.
    for (const float delay : {0.f, 5.f})
    {
        SCOPED_TRACE(delay);
        Testing::FrameRunner fresh{World::FixedStep};
        GameObject* zone = Zone("Zone", {0.f, 0.f, 0.f});
        GameObject* ball = Mover({0.f, 0.f, 0.f}, {});
        int ballHeard = 0;
        ball->GetComponent<TriggerLog>()->OnEnter = [&](Collider&) { ++ballHeard; };
        const WeakRef<GameObject> ref(ball);
        const bool inPlay = delay > 0.f;
        Destroy(ball, delay);
        EXPECT_TRUE(ball->IsDestroyQueued());
        EXPECT_EQ(ball->IsDestroyDue(), !inPlay);
        Steps(fresh, 1);
        EXPECT_EQ(zone->GetComponent<TriggerLog>()->Count(true), inPlay ? 1 : 0);
        EXPECT_EQ(ballHeard, inPlay ? 1 : 0);
        EXPECT_EQ(static_cast<bool>(ref), inPlay);
    }
}

TEST_F(TriggerNotificationTest, AThrowingHandlerIsLoggedAndOthersStillHear)
{
    struct Thrower : Component
    {
    protected:
        void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
    };
    GameObject* zone = Zone("Zone", {0.f, 0.f, 0.f});
    zone->AddComponent<Thrower>();
    auto* late = zone->AddComponent<TriggerLog>();
    Mover({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    Steps(runner, 2);
    EXPECT_EQ(late->Count(true), 1);
}

TEST_F(TriggerNotificationTest, TriggerStreamsEmitTheOtherColliderAndCompleteWithTheObject)
{
    GameObject* zone = Zone("Zone", {0.f, 0.f, 0.f});
    GameObject* mover = Mover({-3.f, 0.f, 0.f}, {5.f, 0.f, 0.f});
    std::vector<std::string> seen;
    bool completed = false;
    auto* box = zone->GetComponent<BoxCollider>();
    OnTriggerEnterAsObservable(*box).Subscribe(
        [&](Collider* other) { seen.push_back("enter " + other->Name()); }, [&] { completed = true; });
    OnTriggerExitAsObservable(*box).Subscribe([&](Collider* other)
                                              { seen.push_back("exit " + other->Name()); });
    Steps(runner, 100);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter Mover", "exit Mover"}));
    EXPECT_EQ(zone->GetComponents<ObservableTriggerTrigger>().size(), 1u); // one per object
    DestroyImmediate(zone);
    EXPECT_TRUE(completed);
    (void)mover;
}

} // namespace
} // namespace Engine::PhysicsTest
