// A disk that fills up under the game: the failed save is reported once, the
// progress stays pending in memory, and it reaches the disk as soon as there
// is room again.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SaveDataFixture.h"
#include "quorl/save/SaveDataManager.h"
#include "tests/engine/storage/FileSystemCases.h"

namespace
{

namespace fs = std::filesystem;
using Quorl::Common::Save::SaveDataManager;

// Each stage change is followed by a Save, so memory runs ahead of the disk while it is full. The
// test runs only where the small filesystem can be mounted, and is skipped with the reason
// elsewhere.
TEST(SaveFailure, FullDiskIsReportedAndTheSaveRetriedUntilItLands)
{
    StorageTest::TempFolder temp;
    StorageTest::SmallFilesystem disk(temp.Path() / "disk", 256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    auto config = std::make_shared<QN::BasicConfig>();
    config->SetEncryptHashKey(QN::Testing::TestHashKey);
    QN::BasicConfig::SetInstance(config);
    const fs::path file = Engine::PreferenceStore::FileInFolder(disk.Path());
    auto store = std::make_unique<Engine::PreferenceStore>(file);
    QN::SaveDataContext::SetStore(store.get());
    SaveDataManager::Load();
    ASSERT_EQ(SaveDataManager::SaveData().CurrentStageID, 1);

    // Both handlers capture these locals by reference, which is why they are removed by id before
    // the test returns.
    std::vector<std::string> failures;
    int recoveries = 0;
    const auto failedId =
        QN::SaveDataContext::SaveFailed().Add([&](const std::string& r) { failures.push_back(r); });
    const auto recoveredId = QN::SaveDataContext::SaveRecovered().Add([&] { ++recoveries; });

    // The filler takes the free space, then stages 2 to 40 make 39 saves that together may add
    // only one entry to failures.
    const fs::path filler = disk.Fill();
    for (int stage = 2; stage <= 40; ++stage)
    {
        SaveDataManager::SaveData().CurrentStageID = stage;
        SaveDataManager::Save();
    }
    ASSERT_EQ(failures.size(), 1u) << "one report per run of failures";
    EXPECT_NE(failures[0].find("full"), std::string::npos) << failures[0];
    EXPECT_TRUE(QN::SaveDataContext::HasFailedSave());
    EXPECT_TRUE(store->HasUnsavedChanges());
    // An explicit flush throws to its caller while the disk is full, yet it belongs to the same
    // run of failures and adds no second report.
    EXPECT_THROW(QN::SaveDataContext::FlushStore(), std::exception);
    EXPECT_EQ(failures.size(), 1u);

    fs::remove(filler);
    EXPECT_TRUE(QN::SaveDataContext::FlushStore());
    EXPECT_EQ(recoveries, 1);
    EXPECT_FALSE(QN::SaveDataContext::HasFailedSave());

    // A restart finds the last stage reached, not stage 1.
    QN::SaveDataContext::SetStore(nullptr);
    // The context holds a raw pointer, so it is detached before this assignment destroys the old
    // store. Stage 40 can then only come back from the file.
    store = std::make_unique<Engine::PreferenceStore>(file);
    QN::SaveDataContext::SetStore(store.get());
    SaveDataManager::Load();
    EXPECT_EQ(SaveDataManager::SaveData().CurrentStageID, 40);

    QN::SaveDataContext::SaveFailed().Remove(failedId);
    QN::SaveDataContext::SaveRecovered().Remove(recoveredId);
    QN::SaveDataContext::SetStore(nullptr);
    store.reset();
    QN::BasicConfig::SetInstance(nullptr);
}

} // namespace
