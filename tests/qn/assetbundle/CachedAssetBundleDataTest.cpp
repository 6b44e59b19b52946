/*
 * Checks the record kept for one bundle: who waits for it, how many hold it, how far it has loaded
 * and what a release hands back. Creating a record counts as its first holder and Register adds
 * another; a release takes one away, and at zero the bundle is unloaded and the record's
 * dependencies are released in turn. The tests drive the records by hand with small bundles built
 * in memory, calling LoadCompleted, Error and SetProgress where a loader would, so no server or
 * file is involved.
 */
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetBundleBuilder.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/CachedAssetBundleData.h"

namespace
{

namespace AB = QN::AssetBundle;
using Record = AB::CachedAssetBundleData;

// Builds a real bundle with one text asset and loads it back from memory, so unloading can be
// observed on it.
AB::BundlePtr MakeBundle(const std::string& name)
{
    return Engine::AssetBundle::LoadFromMemory(Engine::AssetBundleBuilder(name).AddText(name, "x").Build(),
                                               name)
        .Bundle;
}

// Makes a record whose own completion callback notes its name with ":1". The callback keeps the
// raw pointer, so a vector passed as calls must outlive the record's completion; null turns the
// noting off.
std::shared_ptr<Record> MakeRecord(const std::string& name, std::vector<std::shared_ptr<Record>> deps = {},
                                   std::vector<std::string>* calls = nullptr)
{
    return std::make_shared<Record>(
        name, std::move(deps),
        [calls, name](const AB::BundlePtr&)
        {
            if (calls)
                calls->push_back(name + ":1");
        },
        [](const AB::AssetBundleException&) {}, AB::RetryHandlingDelegate{});
}

TEST(CachedAssetBundleDataTest, WaitersAreCalledInOrderAndLateRegistrationAtOnce)
{
    std::vector<std::string> calls;
    auto record = MakeRecord("ui", {}, &calls);
    // The second waiter; with the creator that makes two holders.
    record->Register([&](const AB::BundlePtr& b) { calls.push_back(b ? "2:" + b->Name() : "2:none"); }, {});
    EXPECT_EQ(record->ReferenceCount(), 2);
    EXPECT_FALSE(record->IsLoadCompleted());
    record->LoadCompleted(MakeBundle("ui"));
    EXPECT_THAT(calls, ::testing::ElementsAre("ui:1", "2:ui"));
    record->Register([&](const AB::BundlePtr&) { calls.push_back("3"); }, {});
    EXPECT_EQ(calls.back(), "3"); // before Register returned
    EXPECT_EQ(record->ReferenceCount(), 3);
}

TEST(CachedAssetBundleDataTest, ErrorTellsWaitersOnceAndKeepsNoBundle)
{
    int errors = 0;
    // The comparison adds 1 only for a Timeout, so an error of another kind would leave the count
    // at 0.
    auto record = std::make_shared<Record>(
        "ui", [](const AB::BundlePtr&) { FAIL() << "no completion after an error"; },
        [&](const AB::AssetBundleException& e) { errors += e.ErrorType() == AB::ErrorType::Timeout; },
        nullptr);
    record->Error(AB::AssetBundleException(AB::ErrorType::Timeout));
    record->Error(AB::AssetBundleException(AB::ErrorType::Timeout));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(record->IsError());
}

TEST(CachedAssetBundleDataTest, ReleaseCountsHoldersAndReturnsWhatReachedZero)
{
    auto d1 = MakeRecord("d1");
    auto d2 = MakeRecord("d2");
    d2->Register({}, {}); // somebody else holds d2 as well
    auto main = MakeRecord("main", {d1, d2});
    const auto bundle = MakeBundle("main");
    main->LoadCompleted(bundle);
    // Raises main to two holders, so the first release below only lowers the count and returns an
    // empty list.
    main->Register({}, {});

    EXPECT_TRUE(main->Release(false, false).empty());
    EXPECT_TRUE(main->IsLoadCompleted());
    // The last holder goes: main drops from 1 to 0, d1 from 1 to 0, and d2 from 2 to 1. Giving d1
    // and d2 to main adds no holder; the count from their creation stands for main's hold.
    const auto released = main->Release(false, false);
    EXPECT_THAT(released, ::testing::ElementsAre(d1, main)); // d2 keeps its other holder
    EXPECT_TRUE(bundle->IsUnloaded());
    EXPECT_TRUE(main->IsReleased());
    EXPECT_EQ(d2->ReferenceCount(), 1);
    EXPECT_TRUE(main->Release(false, false).empty()); // already released
}

TEST(CachedAssetBundleDataTest, ForcedReleaseIgnoresOwnHoldersOnly)
{
    auto dep = MakeRecord("dep");
    dep->Register({}, {});
    auto main = MakeRecord("main", {dep});
    main->Register({}, {});
    main->Register({}, {});
    ASSERT_EQ(main->ReferenceCount(), 3);
    // The forced release takes main from 3 to 0 in one step, but dep loses only main's single
    // hold, from 2 to 1.
    EXPECT_THAT(main->Release(true, true), ::testing::ElementsAre(main));
    EXPECT_EQ(dep->ReferenceCount(), 1);
}

TEST(CachedAssetBundleDataTest, TotalProgressAveragesOverDependencies)
{
    auto d1 = MakeRecord("d1");
    auto d2 = MakeRecord("d2");
    d1->LoadCompleted(MakeBundle("d1"));
    d2->LoadCompleted(MakeBundle("d2"));
    auto main = MakeRecord("main", {d1, d2});
    EXPECT_FLOAT_EQ(main->TotalProgress(), 0.f); // not started
    main->SetIsStartLoading(true);
    main->SetProgress(0.5f);
    // Two finished dependencies and main at one half: (1 + 1 + 0.5) / 3. Before the start flag was
    // set the total was 0, even with both dependencies done.
    EXPECT_FLOAT_EQ(main->TotalProgress(), 2.5f / 3.f);
    main->LoadCompleted(MakeBundle("main"));
    EXPECT_FLOAT_EQ(main->TotalProgress(), 1.f);
}

TEST(CachedAssetBundleDataTest, FilenameIsLowerCaseWithTheConfiguredExtension)
{
    auto config = std::make_shared<AB::AssetBundleConfig>();
    AB::AssetBundleConfig::SetInstance(config);
    auto record = MakeRecord("UI/Title");
    EXPECT_EQ(record->GetFilename(), "ui/title");
    // Changed after the record was made, so the name has to be worked out from the current
    // configuration on each call.
    config->filenameExtension = ".bundle";
    EXPECT_EQ(record->GetFilename(), "ui/title.bundle");
    // The configuration is shared by the whole process, so it is taken away again for the tests
    // that follow.
    AB::AssetBundleConfig::SetInstance(nullptr);
}

} // namespace
