/*
 * Runs the boot in two halves. Initialize sets the frame rate, tells the pending store notices and
 * opens the user record; StartServices then starts the remaining services and asks for the main
 * game scene. The second half runs as the completion of the tracking-consent hook, or directly
 * when that hook is empty. The hooks come from the shared BootServices, so they have to be
 * installed before this scene initializes.
 */
#include "quorl/boot/BootScene.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "qn/config/BasicConfig.h"
#include "qn/log/QNDebug.h"
#include "quorl/boot/BootServices.h"
#include "quorl/boot/GameManager.h"
#include "quorl/boot/StoreNotice.h"
#include "quorl/maingame/GameModel.h"
#include "quorl/scene/SceneLoader.h"

namespace Quorl
{
namespace
{

void Skipped(const char* service)
{
    Engine::Log::Info("Boot: no {} in this build; skipped", service);
}

} // namespace

void BootScene::Initialize(std::function<void()>)
{
    Engine::Time::SetTargetFrameRate(GameModel::FrameRate);
    // Has to come before the user record is opened: without a usable store this returns false, and
    // then no record is loaded, no service is started and MainGame is not requested.
    if (!StoreNotice::ShowPending())
        return;
    GameManager::Instance()->Initialize();
    const BootServices& services = BootServices::Current();
    if (services.InitializeTrackingConsent)
    {
        services.InitializeTrackingConsent(&BootScene::StartServices);
    }
    else
    {
        Skipped("tracking-consent service");
        StartServices();
    }
}

void BootScene::StartServices()
{
    const BootServices& services = BootServices::Current();

    if (services.InitializeAdNetwork)
        services.InitializeAdNetwork();
    else
        Skipped("ad network");
    if (services.LoadBanner)
        services.LoadBanner([] { QN::QNDebug::Log(std::string("バナーロード成功")); });
    else
        Skipped("banner");

    if (services.InitializeEventAnalytics)
        services.InitializeEventAnalytics(
            []
            {
                // Readiness can arrive after StartServices has returned, so the hook is looked up
                // at that moment. If it is empty, no event is sent and nothing is logged.
                if (const auto& send = BootServices::Current().SendEventAnalyticsBootEvent)
                    send();
            });
    else
        Skipped("event analytics");

    const QN::BasicConfig* config = QN::BasicConfig::Instance();
    // A missing configuration is treated like debug mode: the social SDK is left out, without a
    // log line.
    if (config && !config->IsDebugMode())
    {
        if (services.InitializeSocialSdk)
            services.InitializeSocialSdk(
                []
                {
                    if (const auto& report = BootServices::Current().ReportAppActivation)
                        report();
                });
        else
            Skipped("social-platform SDK");
    }

    if (services.InitializeProgressionAnalytics)
    {
        services.InitializeProgressionAnalytics();
        if (services.SendProgressionBootEvent)
            services.SendProgressionBootEvent();
    }
    else
    {
        Skipped("progression analytics");
    }

    Common::SceneManage::SceneLoader::ChangeScene(Common::SceneManage::SceneName::MainGame, nullptr, {});
}

} // namespace Quorl
