/*
 * Exercises a pool kept by a component on a template object, which lends out copies of that
 * object. Load makes idle copies, GetPrefab marks one as used and hands it out, and Release puts
 * it back under the idle parent for the next request. The tests follow this through LoadedLists,
 * whose entries pair a reference to a copy with its isUsing flag.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "qn/util/PreloadPrefab.h"

namespace
{

// Passing itself as the template argument lets GetPrefab return a Shard pointer without a cast.
class Shard : public QN::PreloadPrefab<Shard>
{
public:
    // The last part of this name goes into the names of copies made on demand, as in Shard(3).
    static constexpr std::string_view QualifiedTypeName = "Quorl::Test::Shard";
};

class PreloadPrefabTest : public ::testing::Test
{
protected:
    // Members are initialised in this order, so the runner exists before the first object is
    // created, and templateObject before AddComponent is called on it.
    Engine::Testing::FrameRunner runner;
    Engine::GameObject* templateObject = Engine::GameObject::Create("ShardTemplate");
    Shard* pool = templateObject->AddComponent<Shard>();
    Engine::GameObject* idleRoot = Engine::GameObject::Create("Idle");
};

TEST_F(PreloadPrefabTest, PreloadedCopiesComeFirstThenNewOnesNamedByType)
{
    pool->Load(idleRoot->GetTransform(), 3, false);
    ASSERT_EQ(pool->LoadedLists().size(), 3u);
    for (const auto& status : pool->LoadedLists())
    {
        EXPECT_FALSE(status.prefab.Get()->GetGameObject()->ActiveSelf());
        EXPECT_EQ(status.prefab.Get()->GetTransform()->Parent(), idleRoot->GetTransform());
        EXPECT_EQ(status.prefab.Get()->Origin(), pool);
    }
    for (int i = 0; i < 3; ++i)
    {
        Shard* got = pool->GetPrefab();
        EXPECT_EQ(got, pool->LoadedLists().at(i).prefab.Get());
        EXPECT_TRUE(got->GetGameObject()->ActiveSelf());
        EXPECT_TRUE(pool->LoadedLists().at(i).isUsing);
    }
    // All three loaded copies are in use, so a new one is made and appended. Its number is the
    // count of entries before it, here 3.
    Shard* fourth = pool->GetPrefab();
    EXPECT_EQ(fourth->GetGameObject()->Name(), "Shard(3)");
    EXPECT_TRUE(fourth->GetGameObject()->ActiveSelf());
    EXPECT_EQ(fourth->Origin(), pool);
    EXPECT_EQ(pool->LoadedLists().size(), 4u);
    // Copies point back to the pool through Origin, while the template itself has none.
    EXPECT_EQ(pool->Origin(), nullptr);
}

TEST_F(PreloadPrefabTest, ReleaseReturnsACopyToTheIdleParent)
{
    pool->Load(idleRoot->GetTransform(), 1, false);
    auto* elsewhere = Engine::GameObject::Create("Elsewhere");
    Shard* shard = pool->GetPrefab(elsewhere->GetTransform(), true);
    EXPECT_EQ(shard->GetTransform()->Parent(), elsewhere->GetTransform());
    shard->Release(); // the copy hands itself back
    EXPECT_EQ(shard->GetTransform()->Parent(), idleRoot->GetTransform());
    EXPECT_FALSE(shard->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(pool->LoadedLists().at(0).isUsing);
    // The released copy is the only idle one, so the same pointer must come back, now placed at
    // the given position. glm::quat takes w first, which makes this the identity rotation.
    EXPECT_EQ(pool->GetPrefab(glm::vec3(1.f, 2.f, 3.f), glm::quat(1.f, 0.f, 0.f, 0.f)), shard);
    EXPECT_EQ(shard->GetTransform()->Position(), glm::vec3(1.f, 2.f, 3.f));

    pool->Release(); // on the template: nothing
    EXPECT_TRUE(pool->LoadedLists().at(0).isUsing);
}

TEST_F(PreloadPrefabTest, ReleasingAStrangerChangesNothing)
{
    // The stranger has the right type but is not in the pool's list. The one entry in use would
    // show it if a foreign or null pointer freed the wrong copy.
    pool->Load(idleRoot->GetTransform(), 1, false);
    Shard* used = pool->GetPrefab();
    auto* strangerObject = Engine::GameObject::Create("Stranger");
    Shard* stranger = strangerObject->AddComponent<Shard>();
    pool->Release(stranger);
    pool->Release(nullptr);
    EXPECT_TRUE(strangerObject->ActiveSelf());
    EXPECT_EQ(strangerObject->GetTransform()->Parent(), nullptr);
    EXPECT_TRUE(used->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(pool->LoadedLists().at(0).isUsing);
}

TEST_F(PreloadPrefabTest, CopiesDestroyedElsewhereAreDropped)
{
    pool->Load(idleRoot->GetTransform(), 2, false);
    // Taken before the other copy is destroyed, because GetPrefab drops the dead entry and the
    // list shrinks from two to one.
    Shard* second = pool->LoadedLists().at(1).prefab.Get();
    Engine::DestroyImmediate(pool->LoadedLists().at(0).prefab.Get()->GetGameObject());
    EXPECT_EQ(pool->GetPrefab(), second);
    EXPECT_EQ(pool->LoadedLists().size(), 1u);
}

TEST_F(PreloadPrefabTest, DestroyedIdleParentKeepsTheCopyInUse)
{
    pool->Load(idleRoot->GetTransform(), 1, false);
    // With a null parent the copy sits at the root, so destroying idleRoot does not take it along.
    // Release then has no parent to return it to and leaves it active and in use.
    Shard* shard = pool->GetPrefab(nullptr, true);
    Engine::DestroyImmediate(idleRoot);
    shard->Release();
    EXPECT_TRUE(shard->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(pool->LoadedLists().at(0).isUsing);
}

TEST_F(PreloadPrefabTest, WithoutAParentCopiesWaitAtTheRoot)
{
    // Having been loaded without a parent is not the same as having lost one: here Release moves
    // the copy to the root and deactivates it.
    pool->Load(2, false);
    Shard* shard = pool->GetPrefab(idleRoot->GetTransform(), false);
    shard->Release();
    EXPECT_EQ(shard->GetTransform()->Parent(), nullptr);
    EXPECT_FALSE(shard->GetGameObject()->ActiveSelf());
}

TEST_F(PreloadPrefabTest, UnloadAllDestroysEveryCopy)
{
    pool->Load(idleRoot->GetTransform(), 2, true);
    Engine::WeakRef<Engine::GameObject> a(pool->LoadedLists().at(0).prefab.Get()->GetGameObject());
    Engine::WeakRef<Engine::GameObject> b(pool->LoadedLists().at(1).prefab.Get()->GetGameObject());
    EXPECT_TRUE(a.Get()->ActiveSelf());
    pool->UnloadAll();
    EXPECT_TRUE(pool->LoadedLists().empty());
    // The list is empty at once, but the copies are checked only after a frame has run. Weak
    // references are used because raw pointers would dangle by then.
    runner.Step();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(templateObject->ActiveSelf());
}

} // namespace
