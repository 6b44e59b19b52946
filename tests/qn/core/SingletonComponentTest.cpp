// SingletonComponent<T>: registration rules on the engine's scene objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/FrameRunner.h"
#include "qn/core/SingletonComponent.h"

namespace
{

using Engine::Testing::FrameRunner;

class Manager : public QN::SingletonComponent<Manager>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::Game::Manager";
    int awakened = 0;

protected:
    void Awake() override
    {
        SingletonComponent::Awake();
        ++awakened;
    }
};

// A subclass whose destruction step forgets the base step.
class Forgetful : public QN::SingletonComponent<Forgetful>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::Forgetful";

protected:
    void OnDestroy() override {}
};

// A registered instance freed without its destruction step, as the world
// frees what is left of it when the process exits.
class Released : public QN::SingletonComponent<Released>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::Released";
    void Register() { Awake(); }
};

class SingletonComponentTest : public testing::Test
{
protected:
    FrameRunner runner;
};

TEST_F(SingletonComponentTest, TheFirstRegistersAndASecondNeitherReplacesItNorIsDestroyed)
{
    EXPECT_EQ(Manager::Instance(), nullptr); // Instance never creates
    auto* first = Engine::GameObject::Create("A")->AddComponent<Manager>();
    auto* secondObject = Engine::GameObject::Create("B");
    auto* second = secondObject->AddComponent<Manager>();
    runner.Step(2);
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_FALSE(second->IsDestroyed());
    EXPECT_FALSE(secondObject->IsDestroyed());
    EXPECT_EQ(second->awakened, 1); // the subclass step ran after the base step

    // Destroying the unregistered one leaves the registration alone.
    Engine::Destroy(secondObject);
    runner.Step();
    EXPECT_EQ(Manager::Instance(), first);

    // Destroying the registered one clears it; nobody takes over.
    auto* third = Engine::GameObject::Create("C")->AddComponent<Manager>();
    Engine::Destroy(first->GetGameObject());
    runner.Step();
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_FALSE(third->IsDestroyed());
    Engine::Destroy(third->GetGameObject());
    runner.Step();
}

TEST_F(SingletonComponentTest, CreateInstanceMakesAKeptObjectNamedAfterTheType)
{
    Manager* created = Manager::CreateInstance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Manager::Instance(), created);
    EXPECT_EQ(created->GetGameObject()->Name(), "Quorl.Game.Manager");
    EXPECT_EQ(created->awakened, 1);
    EXPECT_EQ(Manager::CreateInstance(), created); // registered: no second object

    Engine::SceneManager::RegisterSceneBuilder("Next", [](Engine::Scene&) {});
    Engine::SceneManager::LoadScene("Next");
    runner.Step(2);
    Engine::SceneManager::UnregisterSceneBuilder("Next");
    EXPECT_EQ(Manager::Instance(), created);
    EXPECT_FALSE(created->IsDestroyed());
    EXPECT_EQ(created->GetGameObject()->GetScene(), Engine::SceneManager::PersistentScene());
    Engine::Destroy(created->GetGameObject());
    runner.Step();
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(SingletonComponentTest, RegistrationIsClearedEvenIfTheSubclassSkipsTheBaseDestructionStep)
{
    auto* f = Engine::GameObject::Create("F")->AddComponent<Forgetful>();
    runner.Step();
    EXPECT_EQ(Forgetful::Instance(), f);
    Engine::Destroy(f);
    runner.Step();
    EXPECT_EQ(Forgetful::Instance(), nullptr);
}

TEST_F(SingletonComponentTest, FreeingTheInstanceWithoutItsDestructionStepClearsTheRegistration)
{
    auto released = std::make_unique<Released>();
    released->Register();
    ASSERT_EQ(Released::Instance(), released.get());
    released.reset();
    EXPECT_EQ(Released::Instance(), nullptr); // no pointer to freed memory
}

TEST_F(SingletonComponentTest, ASceneChangeEndsASceneBoundInstance)
{
    auto* m = Engine::GameObject::Create("InScene")->AddComponent<Manager>();
    runner.Step();
    EXPECT_EQ(Manager::Instance(), m);
    Engine::SceneManager::RegisterSceneBuilder("Other", [](Engine::Scene&) {});
    Engine::SceneManager::LoadScene("Other");
    runner.Step(2);
    Engine::SceneManager::UnregisterSceneBuilder("Other");
    EXPECT_EQ(Manager::Instance(), nullptr);
}

} // namespace
