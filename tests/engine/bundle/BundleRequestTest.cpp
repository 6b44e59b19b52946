/*
 * Runs bundle requests against a local server and checks what reaches the bundle cache. The
 * fixture serves files from one temporary folder and caches into another, and Run pumps until a
 * request is done and hands it back for inspection. The server's request counts tell a download
 * from a cache hit, and its configurable behaviours cut, stall, fail or slow a transfer. An entry
 * belongs to an address and a version, and a failed or unreadable download must leave none.
 * Further tests use BundleCache alone, for half-written files and symbolic links.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/bundle/AssetBundleBuilder.h"
#include "engine/bundle/BundleCache.h"
#include "engine/bundle/BundleRequest.h"
#include "engine/bundle/RawAssets.h"
#include "engine/net/Reachability.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/engine/net/NetTestSupport.h"

using Engine::AssetBundleBuilder;
using Engine::BundleCache;
using Engine::BundleRequest;
using Engine::Hash128;
using Engine::TextAsset;
using ::testing::HasSubstr;

namespace
{

// The text is the first and only asset, which makes it the main one that MainText reads back.
std::string BundleText(const std::string& name, const std::string& text)
{
    const auto bytes = AssetBundleBuilder(name).AddText(name, text).Build();
    // Copying by iterators keeps the zero bytes of the binary archive, which would end a C string
    // early.
    return {bytes.begin(), bytes.end()};
}

class BundleRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        served.Write("bundles/stage", BundleText("stage", "version one"));
        server.Start();
    }
    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }
    // Takes and returns the pointer, so a factory call can be wrapped directly. The first check
    // holds for cache hits and local files too: even they must not be done at once.
    std::shared_ptr<BundleRequest> Run(std::shared_ptr<BundleRequest> request)
    {
        EXPECT_FALSE(request->IsDone()); // results come in a later frame
        EXPECT_TRUE(NetTest::PumpUntil([&] { return request->IsDone(); }));
        return request;
    }
    // Turns a failure into a readable text instead of null, so a failed comparison prints the
    // request's error.
    static std::string MainText(const BundleRequest& r)
    {
        if (!r.Bundle())
            return "<no bundle: " + r.Error() + ">";
        auto text = r.Bundle()->LoadMainAsset<TextAsset>();
        return text ? text->Text() : "<no main asset>";
    }

    // The order of these members matters: the server and the cache are built from the folders'
    // paths, and destruction in reverse order ends them before their folders go.
    Engine::Testing::TempFolder served;
    Engine::Testing::TempFolder persistent;
    Tools::AssetServer server{served.Path()};
    BundleCache cache{persistent.Path() / "BundleCache"};
    // The versions are hashes of labels, not of bundle contents, so a test can serve whatever
    // bytes it likes under v1.
    const Hash128 v1 = Hash128::Compute(std::string_view("v1"));
    const Hash128 v2 = Hash128::Compute(std::string_view("v2"));
};

TEST_F(BundleRequestTest, CacheHitMakesNoRequestAndVersionChangeDownloadsAgain)
{
    const std::string url = Url("/bundles/stage");
    EXPECT_FALSE(cache.IsCached(url, v1));
    auto first = Run(BundleRequest::Web(url, v1, cache));
    EXPECT_EQ(MainText(*first), "version one");
    EXPECT_FALSE(first->FromCache());
    EXPECT_EQ(first->ResponseCode(), 200);
    EXPECT_FLOAT_EQ(first->DownloadProgress(), 1.f);
    EXPECT_TRUE(cache.IsCached(url, v1));
    EXPECT_EQ(server.RequestCount("/bundles/stage"), 1u);

    // Both factories share a signature, so one loop covers them. It also shows that
    // CacheOrDownload finds the entry that Web stored.
    for (auto make : {&BundleRequest::Web, &BundleRequest::CacheOrDownload})
    {
        auto again = Run(make(url, v1, cache));
        EXPECT_EQ(MainText(*again), "version one");
        EXPECT_TRUE(again->FromCache());
    }
    EXPECT_EQ(server.RequestCount("/bundles/stage"), 1u); // served from disk both times

    // New content on the server is not noticed by itself; it is the changed version in the next
    // request that misses the cache and leads to a download.
    served.Write("bundles/stage", BundleText("stage", "version two"));
    auto changed = Run(BundleRequest::Web(url, v2, cache));
    EXPECT_EQ(MainText(*changed), "version two");
    EXPECT_FALSE(changed->FromCache());
    EXPECT_EQ(server.RequestCount("/bundles/stage"), 2u);
    EXPECT_TRUE(cache.IsCached(url, v2));
    EXPECT_FALSE(cache.IsCached(url, v1)); // the older version is dropped
}

TEST_F(BundleRequestTest, InterruptedDownloadLeavesNoEntryAndRetryWorks)
{
    const std::string url = Url("/bundles/stage");
    server.Drop("/bundles/stage", 40);
    auto cut = Run(BundleRequest::Web(url, v1, cache));
    EXPECT_TRUE(cut->IsNetworkError());
    EXPECT_NE(cut->Error(), "");
    EXPECT_EQ(cut->Bundle(), nullptr);
    // If the partial data were stored, the retry below would read it from disk instead of asking
    // the server again.
    EXPECT_FALSE(cache.IsCached(url, v1));

    server.ClearBehaviour("/bundles/stage");
    auto retry = Run(BundleRequest::Web(url, v1, cache));
    EXPECT_EQ(MainText(*retry), "version one");
    EXPECT_TRUE(cache.IsCached(url, v1));
}

TEST_F(BundleRequestTest, DisposedDownloadLeavesNoEntry)
{
    const std::string url = Url("/bundles/stage");
    // A stalled answer keeps the request in flight, so Dispose meets a running transfer.
    server.Stall("/bundles/stage");
    auto request = BundleRequest::Web(url, v1, cache);
    // Waits until the server has seen the request; without this, Dispose could come before the
    // download had begun.
    ASSERT_TRUE(NetTest::PumpUntil([&] { return server.RequestCount("/bundles/stage") == 1; }));
    request->Dispose();
    // Disposing completes the request at once, with no further pumping.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_FALSE(cache.IsCached(url, v1));
}

TEST_F(BundleRequestTest, ErrorStatusAndDamagedDownloadGiveNoBundle)
{
    const std::string url = Url("/bundles/stage");
    server.Fail("/bundles/stage", 404);
    auto web = Run(BundleRequest::Web(url, v1, cache));
    EXPECT_EQ(web->Error(), ""); // an answer, not a transport failure
    EXPECT_TRUE(web->IsHttpError());
    EXPECT_EQ(web->Bundle(), nullptr);

    // The two factories report the same 404 differently: Web leaves Error empty and sets the HTTP
    // flag, while CacheOrDownload puts the status into Error. Neither treats it as a network
    // error.
    auto older = Run(BundleRequest::CacheOrDownload(url, v1, cache));
    EXPECT_THAT(older->Error(), HasSubstr("404"));
    EXPECT_FALSE(older->IsNetworkError());
    EXPECT_EQ(older->Bundle(), nullptr);
    EXPECT_FALSE(cache.IsCached(url, v1));

    server.ClearBehaviour("/bundles/stage");
    // The transfer itself now succeeds and only the content is bad, so the error comes from
    // opening the archive. Storing such a file would leave an unusable entry under v1.
    served.Write("bundles/stage", "not an archive");
    auto damaged = Run(BundleRequest::Web(url, v1, cache));
    EXPECT_THAT(damaged->Error(), HasSubstr("not a readable bundle archive"));
    EXPECT_FALSE(damaged->IsNetworkError());
    EXPECT_FALSE(cache.IsCached(url, v1));
}

TEST_F(BundleRequestTest, UnversionedBundlesAreNeverCached)
{
    const std::string url = Url("/bundles/stage");
    for (int i = 0; i < 2; ++i)
    {
        // A default-constructed hash means no version. With nothing to tell old content from new,
        // both passes must go to the server.
        auto request = Run(BundleRequest::Web(url, Hash128{}, cache));
        EXPECT_EQ(MainText(*request), "version one");
        EXPECT_FALSE(request->FromCache());
    }
    EXPECT_EQ(server.RequestCount("/bundles/stage"), 2u);
    EXPECT_FALSE(cache.IsCached(url, Hash128{}));
}

TEST_F(BundleRequestTest, UnreadableCachedFileIsDownloadedAgain)
{
    const std::string url = Url("/bundles/stage");
    const std::string junk = "junk";
    // Store takes the bytes as they are, so the junk sits under the right key and is found out
    // only when it is opened as a bundle.
    ASSERT_EQ(
        cache.Store(url, v1, std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size())), "");
    auto request = Run(BundleRequest::Web(url, v1, cache));
    EXPECT_EQ(MainText(*request), "version one");
    EXPECT_FALSE(request->FromCache());
    EXPECT_EQ(server.RequestCount("/bundles/stage"), 1u);
    // The download has replaced the junk, so this request is served from the cache.
    auto again = Run(BundleRequest::Web(url, v1, cache));
    EXPECT_TRUE(again->FromCache());
}

TEST_F(BundleRequestTest, LocalLoadsReadFilesWithoutCache)
{
    const auto file = served.Path() / "bundles" / "stage";
    // A plain path and a file URL must lead to the same file.
    for (const std::string& address : {file.string(), Engine::WebRequest::FileUrl(file.string())})
    {
        auto request = Run(BundleRequest::Local(address));
        EXPECT_EQ(MainText(*request), "version one");
        EXPECT_FALSE(request->FromCache());
    }
    // In a URL a space needs escaping and # starts a fragment, so a path pasted in unescaped would
    // lose the "#1".
    served.Write("folder with space/b#1", BundleText("b#1", "odd name"));
    auto odd = Run(BundleRequest::Local((served.Path() / "folder with space" / "b#1").string()));
    EXPECT_EQ(MainText(*odd), "odd name");

    auto missing = Run(BundleRequest::Local((served.Path() / "absent").string()));
    EXPECT_EQ(missing->Bundle(), nullptr);
    EXPECT_NE(missing->Error(), "");
    // The server is running and serves this very folder, so an empty request list proves that the
    // files were read directly.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(BundleRequestTest, CacheWithoutFolderStillDownloads)
{
    // An empty path gives a cache with nowhere to store. The bundle must still arrive, only
    // without being kept.
    BundleCache noFolder{std::filesystem::path()};
    auto request = Run(BundleRequest::Web(Url("/bundles/stage"), v1, noFolder));
    EXPECT_EQ(MainText(*request), "version one");
    EXPECT_FALSE(noFolder.IsCached(Url("/bundles/stage"), v1));
}

TEST(BundleCache, StoreIsAtomicAndKeyedByAddressAndVersion)
{
    Engine::Testing::TempFolder folder;
    BundleCache cache{folder.Path()};
    const Hash128 v = Hash128::Compute(std::string_view("v"));
    const std::vector<std::uint8_t> data{1, 2, 3};
    EXPECT_EQ(cache.Store("http://a/x", v, data), "");
    EXPECT_TRUE(cache.IsCached("http://a/x", v));
    EXPECT_FALSE(cache.IsCached("http://a/y", v));
    EXPECT_FALSE(cache.IsCached("http://a/x", Hash128::Compute(std::string_view("w"))));
    // Storing without a version is refused with a message, since no later request could match such
    // an entry.
    EXPECT_NE(cache.Store("http://a/x", Hash128{}, data), "");

    // Only finished files count: a part left by a cut write is not an entry.
    const auto file = *cache.CachedFile("http://a/x", v);
    // Imitates a write that stopped before its final rename: the finished file is gone and only a
    // part named after the version remains.
    std::filesystem::rename(file, file.parent_path() / (v.ToString() + ".part-1-1"));
    EXPECT_FALSE(cache.IsCached("http://a/x", v));
    EXPECT_EQ(cache.Store("http://a/x", v, data), "");
    EXPECT_TRUE(cache.IsCached("http://a/x", v));
    std::size_t files = 0;
    // Each comparison adds 0 or 1. Text files are skipped because the folder also holds the
    // address note, so the total counts the bundle and any leftover part.
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
        files += e.path().extension() != ".txt";
    EXPECT_EQ(files, 1u); // the stale part is cleaned up

    // Removal goes by address alone and takes the stored version with it.
    cache.RemoveAll("http://a/x");
    EXPECT_FALSE(cache.IsCached("http://a/x", v));
    EXPECT_TRUE(cache.Clear());
}

} // namespace

namespace
{

// A drip or a silent server ends a bundle download below the rate floor; a
// slow but moving one above it arrives whole, however long it takes.
TEST_F(BundleRequestTest, RateFloorEndsADripButNotASlowDownload)
{
    const std::string bundle = BundleText("stage", std::string(64 * 1024, 'x'));
    served.Write("bundles/drip", bundle);
    served.Write("bundles/moving", bundle);
    served.Write("bundles/stall", bundle);
    server.Drip("/bundles/drip", std::chrono::milliseconds(300));
    server.Slow("/bundles/moving", 4096, std::chrono::milliseconds(20));
    server.Stall("/bundles/stall");
    // The floor is static and applies to all requests, so it has to be put back at the end of the
    // test.
    BundleRequest::SetMinimumRate(2048, 1.f);
    // The drip keeps sending data, so waiting for silence would not end it; only the measured rate
    // does. The stalled path covers the case where nothing arrives.
    for (const char* path : {"/bundles/drip", "/bundles/stall"})
    {
        auto slow = Run(BundleRequest::Web(Url(path), v1, cache));
        EXPECT_EQ(slow->Bundle(), nullptr) << path;
        EXPECT_TRUE(slow->IsNetworkError()) << path;
        EXPECT_THAT(slow->Error(), HasSubstr("Too slow: under 2048 bytes/s for 1 s")) << path;
        EXPECT_THAT(slow->Error(), HasSubstr(Url(path)));
    }
    auto moving = Run(BundleRequest::Web(Url("/bundles/moving"), v1, cache));
    EXPECT_EQ(moving->Error(), "");
    EXPECT_NE(moving->Bundle(), nullptr);
    // Later tests in the same process would otherwise run with this test's floor.
    BundleRequest::SetMinimumRate(BundleRequest::DefaultMinimumRate);
}

// Links planted in the cache are never followed: a linked cache folder or
// address folder receives nothing and loses nothing, a linked address.txt
// keeps its target, and the refusal says so.
TEST(BundleCache, PlantedLinksAreRefused)
{
    namespace fs = std::filesystem;
    Engine::Testing::TempFolder temp;
    const fs::path elsewhere = temp.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The folder stands for data outside the cache. This file has the extension of a cached
    // bundle, so a cleanup that went through a link and deleted by extension would remove it.
    std::ofstream(elsewhere / "unrelated.bundle") << "someone else's";
    std::ofstream(elsewhere / "notes.txt") << "keep me";
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
    const Hash128 version = Hash128::Compute(std::string_view("v1"));
    const std::string address = "http://example.invalid/bundles/stage";
    // An address's folder is named by the hash of the address, so the test can work out the name
    // and plant links before the cache is used.
    const std::string addressHash = Hash128::Compute(address).ToString();

    // The link moves one level deeper each pass: the cache folder, the address's folder, then
    // address.txt inside a real folder.
    for (int where = 0; where < 3; ++where)
    {
        SCOPED_TRACE(where);
        const fs::path folder = temp.Path() / ("cache" + std::to_string(where));
        if (where == 0)
            fs::create_directory_symlink(elsewhere, folder); // the cache folder itself
        else
        {
            fs::create_directories(folder);
            if (where == 1)
                fs::create_directory_symlink(elsewhere, folder / addressHash); // one address's folder
            else
            {
                fs::create_directories(folder / addressHash);
                // Writing the address through this link would overwrite notes.txt, which is why
                // its content is read back below.
                fs::create_symlink(elsewhere / "notes.txt", folder / addressHash / "address.txt");
            }
        }
        BundleCache cache{folder};
        const std::string problem = cache.Store(address, version, bytes);
        EXPECT_THAT(problem, HasSubstr("symbolic link")) << problem;
        // In the third pass only the address note is a link, and the test makes no claim about the
        // entry itself.
        if (where < 2)
        {
            EXPECT_FALSE(cache.IsCached(address, version));
        }
        // Removal must not reach through a link either, so the files behind it are checked after
        // this call.
        cache.RemoveAll(address);
        EXPECT_TRUE(fs::exists(elsewhere / "unrelated.bundle"));
        std::ifstream notes(elsewhere / "notes.txt");
        std::string kept;
        std::getline(notes, kept);
        EXPECT_EQ(kept, "keep me");
        // In the second pass the address folder is itself the link, so a bundle stored through it
        // would land at exactly this path.
        EXPECT_FALSE(fs::exists(elsewhere / (version.ToString() + ".bundle")));
    }
}

} // namespace
