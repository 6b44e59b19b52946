/*
 * Checks how the master data manager comes into being on demand: it is instantiated from a
 * template in the content folder, cached, kept across scene changes and made again once destroyed.
 * The fixture clears the resource cache around each test, since a template cached earlier would
 * hide the content folder a test has chosen. The last test points the resources at faulty folders
 * and expects no instance and one logged error for each.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "quorl/boot/MasterDataManager.h"
#include "tests/quorl/AppTestSupport.h"

namespace
{

using Quorl::MasterDataManager;

class MasterDataManagerTest : public Quorl::Testing::AppFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the cache is emptied, so the template is read afresh
        // from the content set up for this test.
        AppFixture::SetUp();
        Engine::Resources::ClearCache();
        Quorl::MasterDataManager::Register();
    }
    void TearDown() override
    {
        // Templates loaded from a faulty folder must not reach the next test.
        Engine::Resources::ClearCache();
        AppFixture::TearDown();
    }
};

TEST_F(MasterDataManagerTest, InstanceComesFromTheTemplateAndOutlivesSceneChanges)
{
    BuildScene("First", [](Engine::Scene& scene) { Engine::GameObject::Create("Probe", &scene); });
    BuildScene("Second", [](Engine::Scene& scene) { Engine::GameObject::Create("Probe", &scene); });
    Engine::SceneManager::LoadScene("First");
    Step();

    MasterDataManager* manager = MasterDataManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(MasterDataManager::Instance(), manager); // cached, not made again
    const auto& rows = manager->WorldMaster();
    // Rows are indexed from 0 while ids start at 1, so row 0 has id 1 and row 3 has id 4.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at(0).Id(), 1);
    EXPECT_EQ(rows.at(0).AssetName(), "Grass0");
    EXPECT_EQ(rows.at(0).Name(), "Meadow");
    EXPECT_EQ(rows.at(3).Id(), 4);
    EXPECT_EQ(rows.at(3).AssetName(), "Grass3");

    // A weak reference becomes null when its object is destroyed, so survival can be checked
    // without touching a pointer that may dangle.
    Engine::WeakRef<MasterDataManager> held(manager);
    Engine::SceneManager::LoadScene("Second");
    Step(2);
    ASSERT_EQ(ActiveScene(), "Second");
    ASSERT_NE(held.Get(), nullptr); // kept across the change
    EXPECT_EQ(MasterDataManager::Instance(), manager);
    EXPECT_EQ(manager->GetGameObject()->GetScene(), Engine::SceneManager::PersistentScene());
}

TEST_F(MasterDataManagerTest, DestroyedInstanceIsMadeAgainOnNextUse)
{
    MasterDataManager* first = MasterDataManager::Instance();
    ASSERT_NE(first, nullptr);
    Engine::WeakRef<MasterDataManager> held(first);
    // Takes effect at once and not at the end of the frame, so the reference is already null on
    // the next line.
    Engine::DestroyImmediate(first->GetGameObject());
    ASSERT_EQ(held.Get(), nullptr);

    MasterDataManager* second = MasterDataManager::Instance();
    ASSERT_NE(second, nullptr);
    // The rows are checked and not the address, because a new object may be placed where the old
    // one was.
    EXPECT_EQ(second->WorldMaster().size(), 4u);
}

TEST_F(MasterDataManagerTest, UnusableTemplateGivesNoneAndOneErrorNamingIt)
{
    struct Case
    {
        const char* name;
        std::filesystem::path contentDir;
        const char* reason;
    };
    const Case cases[] = {
        {"missing template", Quorl::Testing::TestData / "missing-data", "cannot be instantiated"},
        {"template without the component", Quorl::Testing::TestData / "master-data-no-component",
         "has no MasterDataManager component"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must come before the request below: a template still cached from the previous case would
        // be used in spite of the new folder.
        Engine::Resources::ClearCache();
        Engine::Resources::SetContentDirectory(c.contentDir);
        // Made anew in each round, so the count of one error belongs to this case alone.
        Quorl::Testing::LogCapture capture;
        EXPECT_EQ(MasterDataManager::Instance(), nullptr);
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors().at(0).find("\"MasterDataManager\""), std::string::npos);
        EXPECT_NE(capture.Errors().at(0).find(c.reason), std::string::npos);
        Step(); // the half-built object goes
        EXPECT_EQ(Engine::GameObject::Find("MasterDataManager"), nullptr);
    }
}

} // namespace
