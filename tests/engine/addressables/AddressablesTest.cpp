/*
 * Checks loading by address through a catalogue: what a load returns, how loads of one address
 * share an object and a reference count, and what a failure says. The catalogue and the counts are
 * static state, so the fixture initialises them from the test data folder before each test and
 * shuts them down after it. Loads move on only when requests are polled, which is why the tests
 * call Finish before they read a result. The catalogue test at the end runs without the fixture,
 * on the parser and on an Initialize that fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/addressables/Addressables.h"
#include "engine/bundle/RawAssets.h"
#include "tests/engine/net/NetTestSupport.h"

using Engine::Addressables;
using Engine::AsyncOperationHandle;
using Engine::BytesAsset;
using Engine::TextAsset;
using ::testing::HasSubstr;

namespace
{

const std::filesystem::path Fixture = std::filesystem::path(QUORL_TEST_DATA_DIR) / "addressables";
const std::string InitAddress = "ScriptableObject/Common/Initialize Object Data";

// Polls until the handle is done. The fatal assertion leaves only this helper, so after a timeout
// the calling test runs on to its own checks.
template <class T> void Finish(const AsyncOperationHandle<T>& handle)
{
    ASSERT_TRUE(NetTest::PumpUntil([&] { return handle.IsDone(); }));
}

class AddressablesTest : public ::testing::Test
{
protected:
    // Initialize reports problems as text; an empty string means the catalogue was loaded.
    void SetUp() override { ASSERT_EQ(Addressables::Initialize(Fixture), ""); }
    void TearDown() override { Addressables::Shutdown(); }
};

TEST_F(AddressablesTest, LoadsByAddressInALaterFrame)
{
    auto text = Addressables::LoadAssetAsync<TextAsset>(InitAddress);
    auto raw = Addressables::LoadAssetAsync<BytesAsset>("Raw/Data");
    EXPECT_TRUE(text.IsValid());
    // Completion waits for a later poll even with a local file, which leaves time to attach the
    // callback below.
    EXPECT_FALSE(text.IsDone());
    bool called = false;
    // Records the outcome as well as the call, so a callback that came with a failed load would
    // leave `called` false.
    text.OnCompleted([&](const AsyncOperationHandle<TextAsset>& h) { called = h.Succeeded(); });
    Finish(text);
    Finish(raw);
    EXPECT_TRUE(called);
    EXPECT_EQ(text.Error(), "");
    ASSERT_TRUE(text.Result());
    EXPECT_EQ(text.Result()->Text(), "Initialize Object Data");
    // An asset's name is the address it was asked for by, not its file name.
    EXPECT_EQ(text.Result()->Name(), InitAddress);
    EXPECT_FLOAT_EQ(text.PercentComplete(), 1.f);
    ASSERT_TRUE(raw.Result());
    EXPECT_EQ(raw.Result()->Bytes(), (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST_F(AddressablesTest, SameAddressSharesTheObjectAndCountsReleases)
{
    auto first = Addressables::LoadAssetAsync<TextAsset>(InitAddress);
    // Asked for before the first load has ended, so sharing has to work for loads still under way
    // too.
    auto second = Addressables::LoadAssetAsync<TextAsset>(InitAddress);
    Finish(first);
    Finish(second);
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_EQ(Addressables::ReferenceCount(InitAddress), 2);
    // Holds the object without being counted. It also keeps the old object alive, so the new one
    // made further down cannot have the same pointer by chance.
    auto kept = first.Result();

    // Takes the count from 2 to 1 and makes this handle invalid, so that releasing it twice cannot
    // use up the reference of `second`.
    Addressables::Release(first);
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(Addressables::ReferenceCount(InitAddress), 1);
    Addressables::Release(first); // an invalid handle: nothing happens
    EXPECT_EQ(Addressables::ReferenceCount(InitAddress), 1);
    // The count has not reached 0, so this joins the object already loaded and brings the count
    // back to 2.
    auto third = Addressables::LoadAssetAsync<TextAsset>(InitAddress);
    Finish(third);
    EXPECT_EQ(third.Result(), kept);

    Addressables::Release(second);
    Addressables::Release(third);
    EXPECT_EQ(Addressables::ReferenceCount(InitAddress), 0);
    auto fresh = Addressables::LoadAssetAsync<TextAsset>(InitAddress);
    Finish(fresh);
    EXPECT_NE(fresh.Result(), kept);                   // released: loaded anew
    EXPECT_EQ(kept->Text(), "Initialize Object Data"); // holders keep what they hold
}

TEST_F(AddressablesTest, FailedLoadsNameAddressAndFile)
{
    struct Case
    {
        // Starts the load only when the loop below calls it, so each case ends before the next
        // begins.
        std::function<std::string()> load;
        // Parts that must all appear in the error, in no set order.
        std::vector<std::string> message;
    };
    // Reduces handles of different asset types to their error text, which lets one table hold them
    // all.
    auto errorOf = [](auto handle)
    {
        Finish(handle);
        EXPECT_FALSE(handle.Succeeded());
        EXPECT_EQ(handle.Result(), nullptr);
        return handle.Error();
    };
    const Case cases[] = {
        {[&] { return errorOf(Addressables::LoadAssetAsync<BytesAsset>("Sound/SE/missing")); },
         {"Sound/SE/missing", "Sound/SE/missing.wav", "could not be read"}},
        {[&] { return errorOf(Addressables::LoadAssetAsync<TextAsset>("No/Such/Address")); },
         {"No/Such/Address", "not in the addressable catalogue"}},
        {[&] { return errorOf(Addressables::LoadAssetAsync<BytesAsset>(InitAddress)); },
         {InitAddress, "holds a Text, asked for a Bytes"}},
        {[&] { return errorOf(Addressables::LoadAssetAsync<std::string>(InitAddress)); },
         {"an unregistered type"}},
        {[&] { return errorOf(Addressables::LoadAssetAsync<TextAsset>("Outside")); },
         {"Outside", "../catalog-outside.txt", "outside the addressables folder"}},
    };
    for (const auto& c : cases)
    {
        const std::string error = c.load();
        for (const auto& part : c.message)
            EXPECT_THAT(error, HasSubstr(part));
    }
    // A failed load leaves no reference behind, although its handle was never released.
    EXPECT_EQ(Addressables::ReferenceCount("Sound/SE/missing"), 0);
    // Other addresses are unaffected.
    auto good = Addressables::LoadAssetAsync<TextAsset>(InitAddress);
    Finish(good);
    EXPECT_TRUE(good.Succeeded());
}

TEST_F(AddressablesTest, DecoderErrorsFailTheLoad)
{
    struct Number
    {
        int Value;
    };
    // This decoder throws on every input. The exception has to end up as the handle's error
    // instead of escaping from the poll that ran the decoder.
    Engine::AssetTypes::Register<Number>(
        "Number",
        [](const Engine::AssetSource& s) -> std::shared_ptr<Number>
        { throw std::runtime_error("bad number data in " + std::string(s.Origin)); });
    Engine::Testing::TempFolder folder;
    folder.Write("catalog.json", R"({"assets":[{"address":"N","file":"n.txt","type":"Number"}]})");
    folder.Write("n.txt", "x");
    // Replaces the fixture's catalogue with the one written above; TearDown shuts this one down
    // instead.
    ASSERT_EQ(Addressables::Initialize(folder.Path()), "");
    auto handle = Addressables::LoadAssetAsync<Number>("N");
    Finish(handle);
    EXPECT_THAT(handle.Error(), HasSubstr("address 'N'"));
    EXPECT_THAT(handle.Error(), HasSubstr("bad number data"));
}

TEST_F(AddressablesTest, ReleaseBeforeTheLoadEndsIsSafe)
{
    auto handle = Addressables::LoadAssetAsync<TextAsset>(InitAddress);
    // Copies share the state of one load, so this one still shows the outcome after `handle` is
    // released: done at once, but not succeeded.
    auto copy = handle;
    Addressables::Release(handle);
    EXPECT_EQ(Addressables::ReferenceCount(InitAddress), 0);
    EXPECT_TRUE(copy.IsDone());
    EXPECT_FALSE(copy.Succeeded());
    // Further polls would bring out a transfer that outlived the release.
    for (int i = 0; i < 5; ++i)
        Engine::WebRequest::PollAll();
    EXPECT_EQ(Engine::WebRequest::InFlightCount(), 0u);
}

TEST(AddressableCatalog, BadCataloguesAreRefusedWithReasons)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"entries":[]})", "needs an \"assets\" list"},
        {R"({"assets":[{"address":"a","file":"f"}]})", "entry 0 ('a') needs"},
        {R"({"assets":[{"address":"a","file":"f","type":"Text"},{"address":"a","file":"g","type":"Text"}]})",
         "lists address 'a' twice"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        // Parse gives an empty optional and puts the reason in `error`, along with the source name
        // passed as the third argument.
        EXPECT_FALSE(Engine::AddressableCatalog::Parse(c.json, "/x", "test.json", error).has_value())
            << c.json;
        EXPECT_THAT(error, HasSubstr(c.message));
        EXPECT_THAT(error, HasSubstr("test.json"));
    }
    Engine::Testing::TempFolder empty;
    const std::string error = Addressables::Initialize(empty.Path());
    EXPECT_THAT(error, HasSubstr("catalog.json"));
    EXPECT_FALSE(Addressables::IsInitialized());
    // Without a catalogue the handle carries its error from the start, so no polling is needed
    // before reading it.
    auto handle = Addressables::LoadAssetAsync<TextAsset>("x");
    EXPECT_THAT(handle.Error(), HasSubstr("catalogue is not loaded"));
}

} // namespace
