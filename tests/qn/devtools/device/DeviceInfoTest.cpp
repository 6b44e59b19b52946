#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/Text.h"
#include "qn/config/BasicConfig.h"
#include "qn/devtools/device/BuildVersionText.h"
#include "qn/devtools/device/PerformanceChecker.h"
#include "qn/devtools/device/PluginManager.h"

namespace
{

using QN::GpuData;
using QN::PerformanceChecker;
using QN::PluginManager;
using QN::Spec;

TEST(PerformanceChecker, RatesByPatternAndFirstModelNumber)
{
    const std::vector<GpuData> rows = {
        {Spec::High, "Adreno", 600},  {Spec::Medium, "Adreno", 500}, {Spec::High, "Mali-G", 70},
        {Spec::Medium, "Mali-G", 50}, {Spec::High, "[broken", 1},
    };
    struct Case
    {
        const char* device;
        Spec spec;
    };
    const Case cases[] = {
        {"Adreno (TM) 640", Spec::High},
        {"Adreno (TM) 530", Spec::Medium},
        {"Adreno (TM) 430", Spec::Low},
        {"PowerVR Rogue GE8320", Spec::Low}, // no row matches
        {"Adreno (TM)", Spec::Low},          // matches, but no digits
        {"Mali-G76 MP10", Spec::High},       // only the first run counts: 76
        {"Mali-G52 MC2", Spec::Medium},
        {"My Adreno 640", Spec::Low},         // the pattern must match at the start
        {"Adreno 99999999999999", Spec::Low}, // a number that does not fit is Low
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerformanceChecker::CheckGpu(c.device, rows), c.spec) << c.device;
    EXPECT_EQ(PerformanceChecker::CheckGpu("Adreno (TM) 640", {}), Spec::Low);
}

// The rating reads the driver's renderer string, not the backend's name; the
// null device has no graphics processor and rates Low.
TEST(PerformanceChecker, RatesTheRendererOfTheGraphicsDevice)
{
    Engine::Graphics::SetDevice(Engine::MakeNullDevice());
    QN::BasicConfig::SetInstance(std::make_shared<QN::BasicConfig>());
    EXPECT_EQ(PerformanceChecker::DeviceGraphicsName(), "");
    EXPECT_EQ(PerformanceChecker::DeviceGraphicsName(), Engine::Graphics::Device().RendererName());
    EXPECT_NE(PerformanceChecker::DeviceGraphicsName(), Engine::Graphics::Device().Name());
    EXPECT_EQ(PerformanceChecker::GetSpec(), Spec::Low);
    QN::BasicConfig::SetInstance(nullptr);
}

TEST(PluginManager, VersionClipboardAndShareLinks)
{
    Engine::ApplicationInfo info = Engine::Application::Info();
    info.Version = "1.2.0";
    Engine::Application::Configure(info);
    EXPECT_EQ(PluginManager::GetBundleVersion(), "1.2.0");

    PluginManager::SetClipBoard("copied text");
    EXPECT_EQ(Engine::Application::Clipboard(), "copied text");

    EXPECT_EQ(PluginManager::EscapeURL("a b&c=d/ステージ~"),
              "a%20b%26c%3Dd%2F%E3%82%B9%E3%83%86%E3%83%BC%E3%82%B8~");
    EXPECT_EQ(PluginManager::TwitterLink("Stage 7 #quorl"),
              "https://twitter.com/intent/tweet?text=Stage%207%20%23quorl");
    EXPECT_EQ(PluginManager::LineLink("hi there"), "https://line.me/R/msg/text/?hi%20there");
    // Headless there is no URL opener: the share reports that nothing opened.
    EXPECT_FALSE(PluginManager::PostTextToLine("x"));
}

class BuildVersionTextTest : public ::testing::Test
{
protected:
    void TearDown() override { QN::BasicConfig::SetInstance(nullptr); }
    Engine::GameObject* Label(bool debugMode)
    {
        auto config = std::make_shared<QN::BasicConfig>();
        config->SetIsDebugMode(debugMode);
        config->SetBuildNumber("45");
        QN::BasicConfig::SetInstance(config);
        Engine::ApplicationInfo info = Engine::Application::Info();
        info.Version = "1.2.0";
        Engine::Application::Configure(info);
        auto* go = Engine::GameObject::Create("Version");
        go->AddComponent<Engine::UI::Text>();
        go->AddComponent<QN::BuildVersionText>();
        return go;
    }
    Engine::Testing::FrameRunner runner;
};

TEST_F(BuildVersionTextTest, ShowsVersionAndBuildInDebugMode)
{
    auto* go = Label(true);
    runner.Step();
    EXPECT_EQ(go->GetComponent<Engine::UI::Text>()->GetText(), "Ver.1.2.0(#45)");
}

TEST_F(BuildVersionTextTest, DisappearsWithDebugModeOff)
{
    Engine::WeakRef<Engine::GameObject> go(Label(false));
    runner.Step(2);
    EXPECT_FALSE(go);
}

} // namespace
