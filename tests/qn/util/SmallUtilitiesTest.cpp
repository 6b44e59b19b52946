/*
 * Checks several independent helpers: picking elements by key, setting layers over an object tree,
 * two particle components and a table read from JSON. The particle tests advance frames of 0.1 s
 * by hand and compare object lifetimes or playback times between steps. The time scale is global,
 * so the tests that change it set it back to 1 before they end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/ParticleSystem.h"
#include "qn/util/ExtensionClass.h"
#include "qn/util/LinqExtension.h"
#include "qn/util/ParticleComponents.h"
#include "qn/util/WorldMaster.h"

namespace
{

// The name tells apart items whose keys are equal, which shows which of them was picked.
struct Item
{
    std::string name;
    int key;
};

TEST(LinqExtension, FirstElementWithTheExtremeKey)
{
    // The smallest key 1 belongs to b and d, the largest key 3 to a and e; in both cases the
    // earlier item must win. An empty list gives an empty optional, so callers have to check
    // before they dereference it.
    const std::vector<Item> items = {{"a", 3}, {"b", 1}, {"c", 2}, {"d", 1}, {"e", 3}};
    const auto key = [](const Item& i) { return i.key; };
    EXPECT_EQ(QN::LinqExtension::FindMin(items, key)->name, "b");
    EXPECT_EQ(QN::LinqExtension::FindMax(items, key)->name, "a");
    EXPECT_FALSE(QN::LinqExtension::FindMin(std::vector<Item>{}, key).has_value());
    // The key need not be a member or an int: here it is the length, and fig with 3 is the
    // shortest.
    const std::vector<std::string> words = {"pear", "fig", "apple", "kiwi"};
    EXPECT_EQ(*QN::LinqExtension::FindMin(words, [](const std::string& w) { return w.size(); }), "fig");
}

TEST(ExtensionClass, SetLayerOnActiveTreeOrOneObject)
{
    Engine::Testing::FrameRunner runner;
    auto* root = Engine::GameObject::Create("Root");
    auto* child = Engine::GameObject::Create("Child");
    auto* grandChild = Engine::GameObject::Create("GrandChild");
    auto* hidden = Engine::GameObject::Create("Hidden");
    auto* belowHidden = Engine::GameObject::Create("BelowHidden");
    // Root holds Child, which holds GrandChild, and Hidden, which holds BelowHidden. Only Hidden
    // is switched off itself, so BelowHidden shows that the walk does not go on below an inactive
    // object.
    child->GetTransform()->SetParent(root->GetTransform());
    grandChild->GetTransform()->SetParent(child->GetTransform());
    hidden->GetTransform()->SetParent(root->GetTransform());
    belowHidden->GetTransform()->SetParent(hidden->GetTransform());
    hidden->SetActive(false);

    EXPECT_TRUE(QN::ExtensionClass::SetLayer(*root->GetTransform(), "UI"));
    EXPECT_EQ(root->Layer(), 5);
    EXPECT_EQ(child->Layer(), 5);
    EXPECT_EQ(grandChild->Layer(), 5);
    EXPECT_EQ(hidden->Layer(), 0);
    EXPECT_EQ(belowHidden->Layer(), 0);

    // With false only the object itself changes: Child moves from layer 5 to 4 and GrandChild
    // stays on 5.
    EXPECT_TRUE(QN::ExtensionClass::SetLayer(*child->GetTransform(), "Water", false));
    EXPECT_EQ(child->Layer(), 4);
    EXPECT_EQ(grandChild->Layer(), 5);

    // An unknown layer name is reported by the return value, and the object keeps the layer it
    // had.
    EXPECT_FALSE(QN::ExtensionClass::SetLayer(*root->GetTransform(), "No Such Layer"));
    EXPECT_EQ(root->Layer(), 5);
}

TEST(ParticleDestructor, DestroysTheTargetOnceTheEffectStops)
{
    Engine::Testing::FrameRunner runner(0.1f);
    // Already stopped in its first frame: destroyed in that frame.
    auto* stopped = Engine::GameObject::Create("Stopped");
    // Play is not called, so the system counts as stopped from the beginning. No target is set
    // either, and in that case the component's own object is destroyed.
    stopped->AddComponent<Engine::ParticleSystem>();
    stopped->AddComponent<QN::ParticleDestructor>();
    Engine::WeakRef<Engine::GameObject> stoppedRef(stopped);

    // Playing for 0.5 s, then its target (another object) goes.
    auto* target = Engine::GameObject::Create("Target");
    Engine::WeakRef<Engine::GameObject> targetRef(target);
    auto* effect = Engine::GameObject::Create("Effect");
    auto* system = effect->AddComponent<Engine::ParticleSystem>();
    system->Duration = 0.5f;
    system->StartLifetime = 0.2f;
    system->Play();
    effect->AddComponent<QN::ParticleDestructor>()->destructorTarget = target;
    Engine::WeakRef<Engine::GameObject> effectRef(effect);

    runner.Step();
    EXPECT_FALSE(stoppedRef);
    EXPECT_TRUE(targetRef);
    // Emission lasts 0.5 s and a particle lives 0.2 s, so the effect should be over after about
    // 0.7 s, or 7 frames. The limit of 30 frames only keeps a failure from looping forever.
    EXPECT_TRUE(runner.StepUntil([&] { return !targetRef; }, 30));
    EXPECT_TRUE(effectRef); // only the target
}

// At every time scale up to 1, an effect under the unscaler moves by exactly
// the unscaled time: not twice as fast at scale 1, not held back at 0.5.
TEST(ParticleTimeUnscaler, MovesByUnscaledTimeAtEveryScale)
{
    for (const float scale : {1.f, 0.5f, 0.f})
    {
        SCOPED_TRACE(scale);
        Engine::Testing::FrameRunner runner(0.1f);
        auto* effect = Engine::GameObject::Create("Effect");
        auto* system = effect->AddComponent<Engine::ParticleSystem>();
        system->Loop = true;
        system->Play();
        effect->AddComponent<QN::ParticleTimeUnscaler>();
        auto* plain = Engine::GameObject::Create("Plain")->AddComponent<Engine::ParticleSystem>();
        plain->Loop = true;
        plain->Play();
        Engine::Time::SetTimeScale(scale);
        // Four frames of 0.1 s are 0.4 s of unscaled time, which the first system must show at
        // each scale. The plain one shows 0.4, 0.2 and 0 s.
        runner.Step(4);
        EXPECT_NEAR(system->PlaybackTime(), 0.4f, 1e-4f);
        EXPECT_NEAR(plain->PlaybackTime(), 0.4f * scale, 1e-4f); // without it: scaled time
        // Reset here so that the next round, with its new runner, starts at normal speed.
        Engine::Time::SetTimeScale(1.f);
        Engine::DestroyImmediate(effect);
        Engine::DestroyImmediate(plain->GetGameObject());
    }
}

TEST(ParticleTimeUnscaler, AdvancesWhileTimeIsStopped)
{
    Engine::Testing::FrameRunner runner(0.1f);
    auto* effect = Engine::GameObject::Create("Effect");
    auto* system = effect->AddComponent<Engine::ParticleSystem>();
    // The child gets no unscaler of its own: the one on its parent has to advance the systems
    // below it too.
    auto* childObject = Engine::GameObject::Create("Child");
    childObject->GetTransform()->SetParent(effect->GetTransform());
    auto* childSystem = childObject->AddComponent<Engine::ParticleSystem>();
    system->Loop = childSystem->Loop = true;
    system->Play();
    childSystem->Play();
    auto* unscaler = effect->AddComponent<QN::ParticleTimeUnscaler>();
    Engine::Time::SetTimeScale(0.f);
    runner.Step(3);
    EXPECT_NEAR(system->PlaybackTime(), 0.3f, 1e-4f);
    EXPECT_NEAR(childSystem->PlaybackTime(), 0.3f, 1e-4f);
    // Once it is disabled, two more frames leave the playback at 0.3 s, which shows that the
    // unscaler alone moved it while time stood still.
    unscaler->SetEnabled(false);
    runner.Step(2);
    EXPECT_NEAR(system->PlaybackTime(), 0.3f, 1e-4f);
    Engine::Time::SetTimeScale(1.f);
}

TEST(WorldMaster, RowsReadFromJsonAndCopied)
{
    QN::Excel::WorldMaster master;
    EXPECT_TRUE(master.param.empty());
    Engine::JsonUtility::FromJsonOverwrite(
        R"({"param":[{"id":1,"assetName":"world_01","name":"Green"},{"id":2,"assetName":"world_02","name":"Sand"}]})",
        master);
    ASSERT_EQ(master.param.size(), 2u);
    QN::Excel::WorldMaster::Param copy;
    // The row at index 1 is the second one in the JSON text, so the copy must carry id 2 and the
    // values next to it.
    copy.SetData(master.param.at(1));
    EXPECT_EQ(copy.Id(), 2);
    EXPECT_EQ(copy.AssetName(), "world_02");
    EXPECT_EQ(copy.Name(), "Sand");
}

} // namespace
