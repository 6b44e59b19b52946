// The social-platform step: initialisation completes on a later frame and
// its completion records one app activation.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/testing/FrameRunner.h"
#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "quorl/services/social/LocalSocialPlatformSdk.h"
#include "quorl/services/social/SocialPlatform.h"
#include "tests/quorl/services/analytics/AnalyticsTestSupport.h"

namespace Quorl
{
namespace
{

using Services::AnalyticsEventStore;

// The SDK is handed to the static SocialPlatform, so the test drives the same entry point as the
// game and then reads what the SDK wrote to the store.
TEST(SocialPlatformTest, InitialisationReportsOneAppActivation)
{
    Engine::Testing::FrameRunner frames;
    Testing::TempFolder folder;
    auto store = std::make_shared<AnalyticsEventStore>(folder.Path() / "s.sqlite");
    auto sdk = std::make_shared<Services::LocalSocialPlatformSdk>(store);
    SocialPlatform::Use(sdk);

    SocialPlatform::InitializeWithActivation();
    EXPECT_FALSE(sdk->IsInitialized());
    // Two steps are enough for the deferred initialisation to finish; without them the SDK stays
    // uninitialised.
    frames.Step(2);
    EXPECT_TRUE(sdk->IsInitialized());
    // Query takes a file path, not the store object, so the rows have to be flushed to disk first.
    store->Flush();
    const auto rows = AnalyticsEventStore::Query(store->File());
    // An assertion, because rows[0] below must not be read from an empty result.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Service, "social-platform");
    EXPECT_EQ(rows[0].Kind, "activation");
    EXPECT_EQ(rows[0].Name, "activate_app");
    SocialPlatform::Use(nullptr);
}

TEST(SocialPlatformTest, ActivationBeforeInitialisationIsNotRecorded)
{
    Testing::TempFolder folder;
    Testing::ErrorLines errors;
    auto store = std::make_shared<AnalyticsEventStore>(folder.Path() / "s.sqlite");
    Services::LocalSocialPlatformSdk sdk(store);
    // Called on the SDK directly, with no initialisation before it: one error line and no row.
    sdk.ActivateApp();
    store->Flush();
    EXPECT_TRUE(AnalyticsEventStore::Query(store->File()).empty());
    EXPECT_EQ(errors.Lines().size(), 1u);
}

} // namespace
} // namespace Quorl
