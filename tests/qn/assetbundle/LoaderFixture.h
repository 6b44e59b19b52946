/*
 * Gives each loader test its own bundles, server, cache folder and configuration. SetUp builds the
 * sample sources into the served folder, starts the server and lets UseConfig point the loader at
 * it. Tests then call Initialize and advance through Pump or Frames, which poll the web requests
 * and step the runner once per round. The loader, its configuration and its log are reached
 * through static calls and outlive a single test, so TearDown resets them.
 */
#pragma once
// A served copy of the sample bundles (built from tests/data/assetbundle/src
// with the bundle builder), a fresh bundle cache, the configuration pointing
// at the loopback server or the streaming-assets folder, and a frame pump.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/bundle/BundleCache.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/net/Reachability.h"
#include "engine/net/WebRequest.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/AssetBundleLog.h"
#include "qn/assetbundle/AssetBundleUtil.h"
#include "qn/assetbundle/AssetLoader.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/qn/assetbundle/ContentFolder.h"
#include "tools/assetserver/AssetServer.h"
#include "tools/qn/bundle/BundleSourceBuilder.h"

namespace AssetBundleTest
{

namespace AB = QN::AssetBundle;

inline std::filesystem::path SampleSources()
{
    return std::filesystem::path(QUORL_TEST_DATA_DIR) / "assetbundle" / "src";
}

class LoaderFixture : public ::testing::Test
{
protected:
    static constexpr const char* Folder = "bundles";
    static constexpr const char* Version = "1.0";

    void SetUp() override
    {
        // Has to be on before anything loads, because tests search the log's output.
        EnableDebugLog();
        // Fixes the reachability answer, so results do not depend on the network state of the
        // machine.
        Engine::Reachability::SetOverride(true);
        // A cache folder per test keeps bundles of an earlier test from counting as already
        // downloaded.
        Engine::BundleCache::SetDefaultFolder(persistent.Path() / "BundleCache");
        built = QN::Tool::Bundle::BuildBundles(SampleSources(), served.Path() / Folder / Version);
        server.Start();
        UseConfig(AB::LoadType::Network);
    }
    void TearDown() override
    {
        // The loader goes first, before the configuration is taken away; the frame step at the end
        // lets it leave.
        AB::AssetLoader::Release();
        AB::AssetLoader::ClearRetryHandlingEvents();
        AB::AssetLoader::SetVariants(std::nullopt);
        AB::AssetBundleConfig::SetInstance(nullptr);
        AB::AssetBundleConfig::SetAssetVersion("");
        AB::AssetBundleUtil::Reset();
        AB::AssetBundleLog::Clear();
        Engine::Reachability::SetOverride(std::nullopt);
        runner.Step(1); // destroyed loaders leave at the end of a frame
    }

    // May be called again inside a test. It releases the loader, so Initialize has to follow
    // before loads can finish. The timeout is the stall limit in seconds.
    void UseConfig(AB::LoadType type, float timeOut = 0.5f)
    {
        AB::AssetLoader::Release();
        auto config = std::make_shared<AB::AssetBundleConfig>();
        config->loadType = type;
        config->assetBundleFolderName = Folder;
        config->defaultServerAddress = server.BaseUrl() + "/";
        config->defaultAssetVersion = Version;
        config->timeOutSeconds = timeOut;
        AB::AssetBundleConfig::SetInstance(config);
        AB::AssetBundleUtil::Reset();
        if (type == AB::LoadType::StreamingAssets)
        {
            Engine::ApplicationInfo info = Engine::Application::Info();
            info.StreamingAssetsPath = served.Path().string();
            Engine::Application::Configure(info);
        }
    }

    // Frames of 10 ms game time, each after at least 10 ms of real time, so
    // game time never runs ahead of the transfers it watches.
    bool Pump(const std::function<bool()>& done, int maxFrames = 1500)
    {
        // The condition is tested after each frame, so at least one frame passes even if it
        // already holds. The default of 1500 rounds allows at least 15 seconds before the result
        // is false.
        for (int i = 0; i < maxFrames; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Engine::WebRequest::PollAll();
            runner.Step(1);
            if (done())
                return true;
        }
        return false;
    }
    // Steps a fixed number of frames without a condition, for checks that something has not
    // happened.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Engine::WebRequest::Wait(2);
            Engine::WebRequest::PollAll();
            runner.Step(1);
        }
    }
    // True only if the success callback ran. A reported failure ends the pump early, and silence
    // up to the frame limit gives false too.
    bool Initialize()
    {
        bool ok = false, failed = false;
        AB::AssetLoader::Initialize([&] { ok = true; },
                                    [&](const AB::AssetBundleException&) { failed = true; });
        return Pump([&] { return ok || failed; }) && ok;
    }
    // For example, "ui/title" gives "/bundles/1.0/Linux/ui/title", and an empty name gives the
    // bare prefix.
    std::string BundlePath(const std::string& name) const
    {
        return std::string("/") + Folder + "/" + Version + "/Linux/" + name;
    }
    std::string ManifestPath() const { return BundlePath("CustomLinuxManifest"); }
    const AB::CachedAssetBundleData::Ptr Record(const std::string& name) const
    {
        // The list is null when there is no loader, so null means either no loader or no such
        // record. The name is compared exactly, case included.
        if (const auto* list = AB::AssetLoader::CachedAssetList())
            for (const auto& record : *list)
                if (record->AssetBundleName() == name)
                    return record;
        return nullptr;
    }

    // Declared before server, because members are built in this order and the server takes this
    // folder's path.
    Engine::Testing::TempFolder served;
    Engine::Testing::TempFolder persistent;
    Tools::AssetServer server{served.Path()};
    Engine::Testing::FrameRunner runner{0.01f};
    QN::Tool::Bundle::BuildResult built;
};

} // namespace AssetBundleTest
