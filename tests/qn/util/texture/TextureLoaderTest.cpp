// TextureLoader against the loopback asset server: downloads, the disk cache
// with its version marks, and every way a load can fail.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/config/BasicConfig.h"
#include "qn/persistence/SaveDataContext.h"
#include "qn/util/texture/TextureLoader.h"
#include "tests/engine/net/NetTestSupport.h"

namespace
{

using QN::TextureLoader;
namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, so the result can be compared with png. A file that cannot be
// opened gives an empty string rather than an error.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What one load reported.
struct Outcome
{
    // Filled by OnTexture. A sprite load fills sprite instead, and a failed load leaves both
    // pointers null.
    std::shared_ptr<Engine::Texture2D> texture;
    std::shared_ptr<QN::Sprite> sprite;
    bool completed = false;
    std::optional<std::string> error;
    // Either ending counts. Success sets only completed and failure sets only error, so tests can
    // check that exactly the expected one happened.
    bool Finished() const { return completed || error.has_value(); }

    // The returned callback holds this, so the Outcome must not move or go out of scope until its
    // load has reported.
    TextureLoader::TextureEvent OnTexture()
    {
        return [this](std::shared_ptr<Engine::Texture2D> t)
        {
            texture = std::move(t);
            completed = true;
        };
    }
    TextureLoader::SpriteEvent OnSprite()
    {
        return [this](std::shared_ptr<QN::Sprite> s)
        {
            sprite = std::move(s);
            completed = true;
        };
    }
    TextureLoader::ErrorEvent OnError()
    {
        return [this](const std::string& e) { error = e; };
    }
};

// gtest builds a new fixture for each test, so folders, server and store start fresh. The
// TextureLoader state is static and carries over, which is why TearDown waits for it to become
// idle.
class TextureLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        png = ReadAll(std::string(QUORL_TEST_DATA_DIR) + "/framework/util/quadrants_300x200.png");
        // Later code depends on this length: substr(0, 23) must really cut something off, and the
        // last test takes iterators up to begin() + 23. It also catches a missing test image,
        // which ReadAll returns as an empty string.
        ASSERT_GT(png.size(), 24u);
        served.Write("image.png", png);
        served.Write("other.png", png);
        // One byte under the 24 a texture needs, so the load is refused for its length before any
        // decoding.
        served.Write("short.png", png.substr(0, 23));
        // These 40 bytes pass the length check, so this file reaches the decoder and fails there
        // instead.
        served.Write("text.png", "<html>this is not an image at all</html>");
        server.Start();

        // Starts from the current info so that only the data path changes. The cache then lands in
        // persistent/TextureCache under this test's temporary folder.
        Engine::ApplicationInfo info = Engine::Application::Info();
        info.PersistentDataPath = (data.Path() / "persistent").string();
        Engine::Application::Configure(info);
        // This file sits beside the persistent folder, not in it, so a test can put another
        // prefs.sqlite there without touching this one.
        store = std::make_unique<Engine::PreferenceStore>(data.Path() / "prefs.sqlite");
        // The save data context is handed a raw pointer while the fixture keeps ownership, so it
        // must be unset before store is replaced or destroyed.
        QN::SaveDataContext::SetStore(store.get());

        auto config = std::make_shared<QN::BasicConfig>();
        config->SetIsDebugMode(true);
        QN::BasicConfig::SetInstance(config);
    }
    void TearDown() override
    {
        // Downloads still running are finished first, while the store and config they may use are
        // still set. Only then are both taken away.
        NetTest::PumpUntil([] { return !TextureLoader::IsLoading(); });
        QN::SaveDataContext::SetStore(nullptr);
        QN::BasicConfig::SetInstance(nullptr);
    }

    // The path brings its own leading slash, as in "/image.png".
    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }
    // Runs frames until the load reports either way. Callers assert on the result, so a load that
    // never reports fails the test there.
    static bool Pump(const Outcome& o)
    {
        return NetTest::PumpUntil([&] { return o.Finished(); });
    }
    // Here file is the name in the cache, independent of the address, and hash is the version mark
    // that decides whether a cached copy may be used.
    void LoadCached(Outcome& o, const std::string& path, const std::string& file, const std::string& hash)
    {
        TextureLoader::LoadTextureOnCache(Url(path), file, hash, o.OnTexture(), o.OnError());
    }

    // Declaration order matters: server is built from served.Path(), so served must come first.
    // Destruction runs backwards, closing the store and the server before the folders that hold
    // their files go away.
    Engine::Testing::TempFolder served;
    Engine::Testing::TempFolder data;
    Tools::AssetServer server{served.Path()};
    std::unique_ptr<Engine::PreferenceStore> store;
    std::string png;
};

TEST_F(TextureLoaderTest, DownloadDecodesTheImageAtItsSize)
{
    Outcome o;
    // The plain load takes no cache name or hash, so it has no copy to look up and none to store.
    TextureLoader::LoadTexture(Url("/image.png"), o.OnTexture(), o.OnError());
    EXPECT_FALSE(o.Finished()); // results come on a later frame
    EXPECT_TRUE(TextureLoader::IsLoading());
    ASSERT_TRUE(Pump(o));
    ASSERT_FALSE(o.error) << *o.error;
    ASSERT_NE(o.texture, nullptr);
    EXPECT_EQ(o.texture->Width(), 300);
    EXPECT_EQ(o.texture->Height(), 200);
    EXPECT_FALSE(TextureLoader::IsLoading());
    // Nothing is cached by the plain load.
    EXPECT_FALSE(fs::exists(TextureLoader::CacheFilePath("image.png")));
}

TEST_F(TextureLoaderTest, SpriteCoversTheWholeTextureWithACentredPivot)
{
    // The two loads run side by side, one plain and one through the cache, and the loop below
    // holds both to the same sprite.
    Outcome plain, cached;
    TextureLoader::LoadSprite(Url("/image.png"), plain.OnSprite(), plain.OnError());
    TextureLoader::LoadSpriteOnCache(Url("/image.png"), "s.png", "1", cached.OnSprite(), cached.OnError());
    ASSERT_TRUE(Pump(plain));
    ASSERT_TRUE(Pump(cached));
    for (const auto* o : {&plain, &cached})
    {
        ASSERT_NE(o->sprite, nullptr);
        EXPECT_EQ(o->sprite->rectPosition, glm::vec2(0.f, 0.f));
        EXPECT_EQ(o->sprite->rectSize, glm::vec2(300.f, 200.f));
        // The pivot is a fraction of the rectangle: 0.5 of 300 by 200 puts it at (150, 100).
        EXPECT_EQ(o->sprite->pivot, glm::vec2(0.5f, 0.5f));
        EXPECT_EQ(o->sprite->texture->Width(), 300);
    }
}

TEST_F(TextureLoaderTest, CachedCopyIsReusedWhileTheHashMatches)
{
    Outcome first;
    // Neither a file nor a mark exists yet for banner.png, so this load has to download.
    LoadCached(first, "/image.png", "banner.png", "v1");
    ASSERT_TRUE(Pump(first));
    ASSERT_FALSE(first.error) << *first.error;
    EXPECT_EQ(ReadAll(TextureLoader::CacheFilePath("banner.png")), png);
    // The mark is the caller's hash, stored under CacheKey of the cache name and not under the
    // name itself.
    EXPECT_EQ(store->GetString(TextureLoader::CacheKey("banner.png")), "v1");
    // The mark was flushed: a fresh store on the same file sees it.
    EXPECT_EQ(Engine::PreferenceStore(data.Path() / "prefs.sqlite")
                  .GetString(TextureLoader::CacheKey("banner.png")),
              "v1");

    Outcome second;
    LoadCached(second, "/image.png", "banner.png", "v1");
    // With the file present and the mark equal to "v1", the callback runs inside the call, so no
    // frame is pumped here.
    EXPECT_TRUE(second.completed); // before the call returned
    EXPECT_FALSE(TextureLoader::IsLoading());
    ASSERT_NE(second.texture, nullptr);
    EXPECT_EQ(second.texture->Width(), 300);
    // Still the single request of the first load, which proves that the second image came from
    // disk.
    EXPECT_EQ(server.RequestCount("/image.png"), 1u);
}

TEST_F(TextureLoaderTest, NewHashDownloadsAgainAndReplacesFileAndMark)
{
    Outcome first;
    LoadCached(first, "/image.png", "banner.png", "v1");
    ASSERT_TRUE(Pump(first));

    // A new version of the image under another address, same cache name.
    Outcome second;
    // The stored mark is "v1" and the caller asks for "v2", so the cached copy is passed over even
    // though its file exists. The separate address lets the requests of each version be counted
    // apart.
    LoadCached(second, "/other.png", "banner.png", "v2");
    EXPECT_FALSE(second.completed);
    ASSERT_TRUE(Pump(second));
    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_EQ(server.RequestCount("/other.png"), 1u);
    // The cache name now carries the new mark, so a later load with "v1" would no longer match.
    EXPECT_EQ(store->GetString(TextureLoader::CacheKey("banner.png")), "v2");

    // An empty stored mark is never valid.
    store->SetString("banner.png", "");
    Outcome third;
    LoadCached(third, "/image.png", "banner.png", "");
    EXPECT_FALSE(third.completed);
    ASSERT_TRUE(Pump(third));
    // One request came from the first load and one from the third. The second went to /other.png.
    EXPECT_EQ(server.RequestCount("/image.png"), 2u);
}

TEST_F(TextureLoaderTest, MissingCacheFileMeansDownloadAgain)
{
    Outcome first;
    LoadCached(first, "/image.png", "gone.png", "v1");
    ASSERT_TRUE(Pump(first));
    // Only the file goes and the mark stays at "v1", so a matching hash alone must not count as a
    // valid copy.
    fs::remove(TextureLoader::CacheFilePath("gone.png"));
    Outcome second;
    LoadCached(second, "/image.png", "gone.png", "v1");
    EXPECT_FALSE(second.completed);
    ASSERT_TRUE(Pump(second));
    // The second download has put the file back under the same name.
    EXPECT_TRUE(fs::exists(TextureLoader::CacheFilePath("gone.png")));
}

TEST_F(TextureLoaderTest, TwoDownloadsOfOneUrlAreListedTwice)
{
    // Holding back the answers keeps both downloads in flight while the list is read.
    server.Stall("/image.png");
    Outcome a, b;
    TextureLoader::LoadTexture(Url("/image.png"), a.OnTexture(), a.OnError());
    TextureLoader::LoadTexture(Url("/image.png"), b.OnTexture(), b.OnError());
    // The list holds one entry for each download, not for each address. Equal requests are not
    // merged, and each Outcome gets its own report.
    EXPECT_EQ(TextureLoader::LoadingList(), (std::vector<std::string>{Url("/image.png"), Url("/image.png")}));
    server.ClearBehaviour("/image.png");
    server.Stop(); // ends the stalled answers: both downloads fail
    ASSERT_TRUE(Pump(a));
    ASSERT_TRUE(Pump(b));
    EXPECT_TRUE(a.error && b.error);
    // A failed download must leave the list as a finished one does, or IsLoading would stay true
    // and TearDown would wait in vain.
    EXPECT_TRUE(TextureLoader::LoadingList().empty());
}

// Every refused or failed download reaches errorEvent, and leaves the cache as it was.
TEST_F(TextureLoaderTest, FailedDownloadsAreErrorsAndCacheNothing)
{
    server.Fail("/missing.png", 404);
    server.Fail("/broken.png", 500);
    struct Case
    {
        // The path is requested from the server, and errorPart needs to appear only somewhere in
        // the message, so the wording around it may change.
        const char* path;
        const char* errorPart;
    };
    const Case cases[] = {
        {"/missing.png", "HTTP 404"},
        {"/broken.png", "HTTP 500"},
        {"/short.png", "23 bytes is too short"},
        {"/text.png", "does not decode"},
    };
    for (const auto& c : cases)
    {
        // Each path runs twice, first as a plain load and then through the cache, giving eight
        // loads for the four cases.
        for (int cached = 0; cached < 2; ++cached)
        {
            Outcome o;
            if (cached)
                LoadCached(o, c.path, "f.png", "v1");
            else
                TextureLoader::LoadTexture(Url(c.path), o.OnTexture(), o.OnError());
            ASSERT_TRUE(Pump(o)) << c.path;
            EXPECT_FALSE(o.completed) << c.path;
            ASSERT_TRUE(o.error) << c.path;
            EXPECT_NE(o.error->find(c.errorPart), std::string::npos) << *o.error;
            // All cases share the name f.png. That works because no failure may leave a mark or a
            // file, so each pass starts from an empty cache entry.
            EXPECT_FALSE(store->HasKey(TextureLoader::CacheKey("f.png"))) << c.path;
            EXPECT_FALSE(fs::exists(TextureLoader::CacheFilePath("f.png"))) << c.path;
        }
    }
}

// A silent server, a drip and an endless body end the download within the
// limit, leave the loading list and cache nothing.
TEST_F(TextureLoaderTest, HostileServersEndTheDownloadInTime)
{
    server.Stall("/stall.png");
    // Data does arrive here, only slowly. The case shows that the limit covers the whole download
    // and is not restarted by each piece received.
    server.Drip("/drip.png", std::chrono::milliseconds(100));
    server.Endless("/endless.png");
    // The stalled and the dripping answers have a real image behind them, so the time limit is
    // what fails them and not a missing file.
    served.Write("stall.png", png);
    served.Write("drip.png", png);
    // The endless body ends at the size cap, however fast the machine serves
    // it, so its case gets a limit it never reaches.
    const struct
    {
        const char* path;
        float timeout;
        const char* expected;
    } cases[] = {
        {"/stall.png", 0.5f, "timed out after 0.5 s"},
        {"/drip.png", 0.5f, "timed out after 0.5 s"},
        {"/endless.png", 60.f, "larger than the limit"},
    };
    for (const auto& [path, timeout, expected] : cases)
    {
        // The limit is static state of the loader, so it is set before the load starts and put
        // back after the loop.
        TextureLoader::SetTimeoutSeconds(timeout);
        Outcome o;
        LoadCached(o, path, "hostile.png", "v1");
        ASSERT_TRUE(Pump(o)) << path;
        ASSERT_TRUE(o.error) << path;
        EXPECT_NE(o.error->find(expected), std::string::npos) << *o.error;
        EXPECT_FALSE(TextureLoader::IsLoading());
        EXPECT_FALSE(store->HasKey(TextureLoader::CacheKey("hostile.png")));
    }
    // Zero does not mean "no limit" or "fail at once": it selects the default, as the next line
    // checks.
    TextureLoader::SetTimeoutSeconds(0.f);
    EXPECT_EQ(TextureLoader::TimeoutSeconds(), TextureLoader::DefaultTimeoutSeconds);
}

TEST_F(TextureLoaderTest, TransportFailureLeavesTheOldCachedCopy)
{
    Outcome first;
    LoadCached(first, "/image.png", "keep.png", "v1");
    ASSERT_TRUE(Pump(first));
    server.Drop("/image.png", 10);
    Outcome second;
    // The new hash is what forces a request. With "v1" the copy on disk would be used and the
    // dropped connection never met.
    LoadCached(second, "/image.png", "keep.png", "v2");
    ASSERT_TRUE(Pump(second));
    ASSERT_TRUE(second.error);
    EXPECT_FALSE(second.error->empty());
    // Mark and file must stay a matching pair. Had the mark moved to "v2" without its file, the
    // old image would pass as the new version from then on.
    EXPECT_EQ(store->GetString(TextureLoader::CacheKey("keep.png")), "v1");
    EXPECT_EQ(ReadAll(TextureLoader::CacheFilePath("keep.png")), png);
}

TEST_F(TextureLoaderTest, FileNamesThatLeaveTheCacheFolderAreRefused)
{
    // One character over the limit. The last check of this test takes a name of exactly
    // MaxFileNameLength, which is accepted, so both sides of the boundary are covered.
    const std::string tooLong(TextureLoader::MaxFileNameLength + 1, 'a');
    // The list covers parent steps, separators of both kinds, absolute paths, an empty name, a
    // leading dot, and characters such as spaces, semicolons and non-ASCII bytes. The last entry
    // passes its length, 8, because a plain literal would end at the NUL and become the harmless
    // name "nul".
    const std::string names[] = {"../escape.png",
                                 "sub/inner.png",
                                 "/tmp/absolute.png",
                                 "..",
                                 ".",
                                 "",
                                 "a\\b.png",
                                 ".hidden",
                                 "space name.png",
                                 "semi;colon",
                                 "caf\xc3\xa9.png",
                                 tooLong,
                                 std::string("nul\0.png", 8)};
    for (const std::string& name : names)
    {
        Outcome cached, preload;
        LoadCached(cached, "/image.png", name, "v1");
        // The preload callback receives no texture, so a small lambda sets completed instead of
        // OnTexture.
        TextureLoader::PreLoadTexture(
            Url("/image.png"), name, "v1", [&] { preload.completed = true; }, preload.OnError());
        for (const auto* o : {&cached, &preload})
        {
            ASSERT_TRUE(o->error) << name; // at once, without a download
            EXPECT_NE(o->error->find("refused"), std::string::npos) << *o->error;
            EXPECT_FALSE(o->completed);
        }
    }
    EXPECT_FALSE(TextureLoader::IsLoading());
    EXPECT_EQ(server.RequestCount("/image.png"), 0u);
    EXPECT_FALSE(fs::exists(data.Path() / "escape.png"));
    // An empty result means the name is accepted. Two dots inside a name are fine; only the whole
    // name ".." steps out of the folder.
    EXPECT_EQ(TextureLoader::CheckFileName("banner..v2.png"), "");
    EXPECT_EQ(TextureLoader::CheckFileName(std::string(TextureLoader::MaxFileNameLength, 'a')), "");
}

// Cache names that are also the names of the data folder's own files, or the
// key of a save record, land in the cache's folder and key space: the store,
// the analytics database and the progress record stay as they were.
TEST_F(TextureLoaderTest, CacheNamesNeverReachTheStoreOrTheRecords)
{
    // The record is stored under this raw key, while a cached file of the same name keeps its mark
    // under CacheKey(name), so the two entries do not meet.
    const std::string recordKey = "UXVvcmwuQ29tbW9uLlNhdmUuT21icmVsSnNvblNhdmVEYXRh";
    const fs::path persistent = Engine::Application::PersistentDataPath();
    fs::create_directories(persistent);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before any
    // load runs.
    std::ofstream(persistent / "analytics.sqlite", std::ios::binary) << "analytics rows";
    Engine::PreferenceStore dataStore(persistent / "prefs.sqlite");
    dataStore.SetString("marker", "kept");
    // Saved now, so that the separate read-only store opened at the end can find the marker in the
    // file.
    dataStore.Save();
    store->SetString(recordKey, "progress record");
    store->Save();

    for (const std::string name : {"prefs.sqlite", "analytics.sqlite", recordKey.c_str()})
    {
        Outcome o;
        LoadCached(o, "/image.png", name, "v1");
        ASSERT_TRUE(Pump(o)) << name;
        EXPECT_TRUE(o.completed) << name << ": " << o.error.value_or("");
        // The file goes into the TextureCache subfolder, so "prefs.sqlite" there is a different
        // file from the one directly in persistent.
        EXPECT_EQ(ReadAll(persistent / "TextureCache" / name), png) << name;
        EXPECT_EQ(store->GetString(TextureLoader::CacheKey(name)), "v1") << name;
    }
    EXPECT_EQ(store->GetString(recordKey), "progress record");
    EXPECT_EQ(ReadAll(persistent / "analytics.sqlite"), "analytics rows");
    // Opening the file again reads what is on disk. Asking dataStore would only show what that
    // object remembers.
    EXPECT_EQ(Engine::PreferenceStore(persistent / "prefs.sqlite", Engine::PreferenceStore::Access::ReadOnly)
                  .GetString("marker"),
              "kept");
}

// A link planted in place of the cache folder or of a cached file is not
// followed: the download fails, saying so, and the link's target is untouched.
TEST_F(TextureLoaderTest, PlantedLinksAreRefused)
{
    const fs::path persistent = Engine::Application::PersistentDataPath();
    const fs::path elsewhere = data.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(persistent);
    std::ofstream(elsewhere / "victim.png") << "unrelated";

    // First case: the cache folder itself is a link, so a write through it would land on
    // elsewhere/victim.png.
    fs::create_directory_symlink(elsewhere, persistent / "TextureCache");
    Outcome viaFolder;
    LoadCached(viaFolder, "/image.png", "victim.png", "v1");
    ASSERT_TRUE(Pump(viaFolder));
    ASSERT_TRUE(viaFolder.error);
    EXPECT_NE(viaFolder.error->find("symbolic link"), std::string::npos) << *viaFolder.error;

    // fs::remove deletes the link and not the folder it points to. A real cache folder then takes
    // its place, so that only the file is a link in the second case.
    fs::remove(persistent / "TextureCache");
    fs::create_directories(persistent / "TextureCache");
    fs::create_symlink(elsewhere / "victim.png", persistent / "TextureCache" / "victim.png");
    Outcome viaFile;
    LoadCached(viaFile, "/image.png", "victim.png", "v1");
    ASSERT_TRUE(Pump(viaFile));
    ASSERT_TRUE(viaFile.error);
    EXPECT_NE(viaFile.error->find("symbolic link"), std::string::npos) << *viaFile.error;
    EXPECT_EQ(ReadAll(elsewhere / "victim.png"), "unrelated");
    // No mark after either attempt, so a later load cannot take the linked file for a valid copy.
    EXPECT_FALSE(store->HasKey(TextureLoader::CacheKey("victim.png")));
}

// A second running copy has the store read-only: images still arrive, and
// nothing is written to the cache or the store.
TEST_F(TextureLoaderTest, AReadOnlyStoreGetsTheImageButCachesNothing)
{
    // Assigning to store below destroys the old object, so the context must let go of its pointer
    // first.
    QN::SaveDataContext::SetStore(nullptr);
    store->Save();
    store = std::make_unique<Engine::PreferenceStore>(data.Path() / "prefs.sqlite",
                                                      Engine::PreferenceStore::Access::ReadOnly);
    QN::SaveDataContext::SetStore(store.get());
    Outcome o;
    LoadCached(o, "/image.png", "seen.png", "v1");
    ASSERT_TRUE(Pump(o));
    EXPECT_TRUE(o.completed) << o.error.value_or("");
    EXPECT_FALSE(fs::exists(TextureLoader::CacheFilePath("seen.png")));
    // The mark is not even set in memory, so there is no pending change that a read-only store
    // could not save.
    EXPECT_FALSE(store->HasUnsavedChanges());
}

TEST_F(TextureLoaderTest, PreLoadCachesWithoutDecodingAndSkipsAValidCopy)
{
    Outcome o;
    TextureLoader::PreLoadTexture(
        Url("/image.png"), "pre.png", "v1", [&] { o.completed = true; }, o.OnError());
    ASSERT_TRUE(Pump(o));
    ASSERT_FALSE(o.error) << *o.error;
    EXPECT_EQ(ReadAll(TextureLoader::CacheFilePath("pre.png")), png);
    EXPECT_EQ(store->GetString(TextureLoader::CacheKey("pre.png")), "v1");

    Outcome again;
    TextureLoader::PreLoadTexture(
        Url("/image.png"), "pre.png", "v1", [&] { again.completed = true; }, again.OnError());
    EXPECT_FALSE(TextureLoader::IsLoading());
    // A valid copy makes the preload return with neither callback run. Callers cannot wait for
    // completion here, which is why this Outcome is never pumped.
    EXPECT_FALSE(again.Finished());
    EXPECT_EQ(server.RequestCount("/image.png"), 1u);

    // The cached copy serves the later texture load.
    Outcome load;
    LoadCached(load, "/image.png", "pre.png", "v1");
    // The preload left both file and mark, so this load completes inside the call like any other
    // cached one.
    EXPECT_TRUE(load.completed);

    Outcome tooShort;
    TextureLoader::PreLoadTexture(
        Url("/short.png"), "short.png", "v1", [&] { tooShort.completed = true; }, tooShort.OnError());
    ASSERT_TRUE(Pump(tooShort));
    EXPECT_TRUE(tooShort.error);
    // Skipping the decode does not skip the length check: 23 bytes are refused, and no mark is
    // left for them.
    EXPECT_FALSE(store->HasKey(TextureLoader::CacheKey("short.png")));
}

TEST_F(TextureLoaderTest, UnreadableCachedCopyIsAnError)
{
    Outcome first;
    LoadCached(first, "/image.png", "bad.png", "v1");
    ASSERT_TRUE(Pump(first));
    // Only the content changes. The file exists and its mark is still "v1", so the loader takes
    // the copy as valid and finds the damage when it decodes.
    std::ofstream(TextureLoader::CacheFilePath("bad.png"), std::ios::binary | std::ios::trunc)
        << "corrupted bytes, certainly not a png";
    Outcome second;
    LoadCached(second, "/image.png", "bad.png", "v1");
    // The error comes inside the call, so the loader does not fall back to a download when a
    // cached copy cannot be decoded.
    ASSERT_TRUE(second.error); // at once: the cached copy was tried
    EXPECT_NE(second.error->find("does not decode"), std::string::npos) << *second.error;
}

TEST_F(TextureLoaderTest, AbsentCallbacksAreSkipped)
{
    TextureLoader::LoadTexture(Url("/image.png"), {}, {});
    // No such file was written to the served folder, so this load exercises the missing error
    // callback, while the one above exercises the missing success callback.
    TextureLoader::LoadTextureOnCache(Url("/missing-file.png"), "x.png", "1", {}, {});
    EXPECT_TRUE(NetTest::PumpUntil([] { return !TextureLoader::IsLoading(); }));
}

TEST_F(TextureLoaderTest, GetTextureNeedsTwentyFourBytes)
{
    std::string error;
    // Twenty-three bytes is the largest size still refused. The reason comes back through the
    // error argument along with a null texture.
    const std::vector<std::uint8_t> tiny(png.begin(), png.begin() + 23);
    EXPECT_EQ(TextureLoader::GetTexture(tiny, error), nullptr);
    EXPECT_NE(error.find("too short"), std::string::npos);
    const std::vector<std::uint8_t> whole(png.begin(), png.end());
    auto texture = TextureLoader::GetTexture(whole, error);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 300);
    EXPECT_EQ(texture->Height(), 200);
}

} // namespace
