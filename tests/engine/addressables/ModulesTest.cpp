// The net, bundle and addressables modules wired into the frame loop and the
// application's folders.
#include <gtest/gtest.h>

#include "engine/addressables/Addressables.h"
#include "engine/addressables/AddressablesModule.h"
#include "engine/app/Application.h"
#include "engine/bundle/BundleCache.h"
#include "engine/bundle/BundleModule.h"
#include "engine/bundle/RawAssets.h"
#include "engine/core/Module.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/net/NetModule.h"
#include "tests/engine/net/NetTestSupport.h"

// Starts the modules as an application would and runs frames only, with no direct polling, so a
// finished load shows that the registered modules do that work. A second transfer is kept waiting
// to see what shutdown does with it.
TEST(NetModules, FramesDriveLoadsAndPathsComeFromTheApplication)
{
    Engine::Testing::TempFolder content;
    Engine::Testing::TempFolder data;
    content.Write("Addressables/catalog.json",
                  R"({"assets":[{"address":"Greeting","file":"g.txt","type":"Text"}]})");
    content.Write("Addressables/g.txt", "hello");
    Engine::ApplicationInfo info;
    info.ContentDir = content.Path().string();
    info.PersistentDataPath = data.Path().string();
    // Set before the modules start, so that the catalogue and the bundle cache are looked for in
    // these temporary folders.
    Engine::Application::Configure(info);

    Engine::NetModule::Register();
    Engine::BundleModule::Register();
    Engine::AddressablesModule::Register();
    Engine::Modules::InitAll();
    Tools::AssetServer server(content.Path());
    // The server holds back this file, which guarantees a transfer that is still open when the
    // modules shut down. The addressable load below reads the same file from the content folder
    // and is not held up.
    server.Stall("/Addressables/g.txt");
    server.Start();
    auto stalled = Engine::WebRequest::Get(server.BaseUrl() + "/Addressables/g.txt");
    stalled->Send();
    {
        Engine::Testing::FrameRunner runner;
        EXPECT_EQ(Engine::BundleCache::Default().Folder(), data.Path() / "BundleCache");
        ASSERT_TRUE(Engine::Addressables::IsInitialized());

        auto handle = Engine::Addressables::LoadAssetAsync<Engine::TextAsset>("Greeting");
        // Gives up after 600 frames, so a load that never ends fails the test instead of hanging
        // it.
        ASSERT_TRUE(runner.StepUntil([&] { return handle.IsDone(); }, 600));
        ASSERT_TRUE(handle.Result());
        EXPECT_EQ(handle.Result()->Text(), "hello");
    }
    EXPECT_FALSE(stalled->IsDone());
    Engine::Modules::ShutdownAll();
    EXPECT_EQ(stalled->Error(), "Request aborted"); // shutdown ends unfinished transfers
    EXPECT_FALSE(Engine::Addressables::IsInitialized());
    EXPECT_EQ(Engine::WebRequest::InFlightCount(), 0u);
}
