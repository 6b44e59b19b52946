/*
 * Connects the game and its boot sequence to the concrete analytics, social and advertising
 * services. Start builds one event store, hands it to the three local SDKs, then installs the boot
 * hooks and the gameplay adapters, which forward to the static managers. Stop takes the consumers
 * away first and closes the store last, since the SDKs write into it. The hooks look up their
 * target when they are called, so they follow whatever is installed at that moment.
 */
#include "quorl/services/wiring/ServicesModule.h"

#include <memory>

#include "engine/core/Module.h"
#include "quorl/boot/BootServices.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/services/ServiceLog.h"
#include "quorl/services/ads/ATTManager.h"
#include "quorl/services/ads/AdNetworkManager.h"
#include "quorl/services/ads/BannerAreaCanvas.h"
#include "quorl/services/ads/house/HouseAdsSdk.h"
#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "quorl/services/analytics/EventAnalyticsManager.h"
#include "quorl/services/analytics/LocalEventAnalyticsSdk.h"
#include "quorl/services/analytics/LocalProgressionAnalyticsSdk.h"
#include "quorl/services/analytics/ProgressionAnalyticsManager.h"
#include "quorl/services/social/LocalSocialPlatformSdk.h"
#include "quorl/services/social/SocialPlatform.h"

namespace Quorl
{

namespace
{

// The gameplay's view of the two analytics wrappers and the ad manager.
struct GameEventAnalytics : Game::IEventAnalytics
{
    void SendContinueEvent() override { EventAnalyticsManager::SendContinueEvent(); }
    void Send2048StageEvent(int stageId) override { EventAnalyticsManager::Send2048StageEvent(stageId); }
    void SendNot2048StageEvent(int stageId) override
    {
        EventAnalyticsManager::SendNot2048StageEvent(stageId);
    }
    void SendClearStageEvent(int stageId) override { EventAnalyticsManager::SendClearStageEvent(stageId); }
    void SendResetEvent() override { EventAnalyticsManager::SendResetEvent(); }
};

struct GameProgressionAnalytics : Game::IProgressionAnalytics
{
    void SendContinueEvent() override { ProgressionAnalyticsManager::SendContinueEvent(); }
    void Send2048StageEvent(int stageId) override
    {
        ProgressionAnalyticsManager::Send2048StageEvent(stageId);
    }
    void SendNot2048StageEvent(int stageId) override
    {
        ProgressionAnalyticsManager::SendNot2048StageEvent(stageId);
    }
    void SendClearStageEvent(int stageId) override
    {
        ProgressionAnalyticsManager::SendClearStageEvent(stageId);
    }
    void SendResetButtonEvent() override { ProgressionAnalyticsManager::SendResetButtonEvent(); }
};

struct GameInterstitialAds : Game::IInterstitialAds
{
    bool CanAdShowMode() const override
    {
        // Without an ad manager the answer is no, so the caller needs no check of its own.
        const AdNetworkManager* ads = AdNetworkManager::Instance();
        return ads != nullptr && ads->CanAdShowMode();
    }
    void ShowInterstitial(std::function<void()> onClosed, std::function<void()> onError) override
    {
        // With no ad manager, onError runs at once, so a caller waiting for one of the two
        // callbacks is still answered. Only the branch that is taken moves the callbacks, so
        // onError is intact here.
        if (AdNetworkManager* ads = AdNetworkManager::Instance())
            ads->ShowInterstitial(std::move(onClosed), std::move(onError));
        else if (onError)
            onError();
    }
};

// Keeps a handle to the store between Start and Stop, so that Stop can close it explicitly. It is
// null before Start and again after Stop.
std::shared_ptr<Services::AnalyticsEventStore>& Store()
{
    static std::shared_ptr<Services::AnalyticsEventStore> store;
    return store;
}

// The order matters: the log pump comes first so the later steps can log, and the SDKs are in
// place before the hooks and adapters that reach them are installed.
void Start()
{
    Services::InstallLogPump();

    auto store =
        std::make_shared<Services::AnalyticsEventStore>(Services::AnalyticsEventStore::DefaultFile());
    Store() = store;
    // The three SDKs share this one store, so analytics, progression and social events are
    // collected together.
    EventAnalyticsManager::Use(std::make_shared<Services::LocalEventAnalyticsSdk>(store));
    ProgressionAnalyticsManager::Use(std::make_shared<Services::LocalProgressionAnalyticsSdk>(store));
    SocialPlatform::Use(std::make_shared<Services::LocalSocialPlatformSdk>(store));

    BootServices services;
    services.InitializeTrackingConsent = [](BootServices::Callback onCompleted)
    { ATTManager::Instance()->Initialize(std::move(onCompleted)); };
    services.InitializeAdNetwork = []
    {
        // Made here, not at module start: its settings and creatives come
        // from the content folder, which the application sets after the
        // modules have started.
        if (AdNetworkManager* ads = AdNetworkManager::Instance())
        {
            ads->SetSdk(std::make_shared<Services::HouseAdsSdk>(Services::HouseAdsSettings::Current()));
            ads->Initialize();
        }
    };
    services.LoadBanner = [](BootServices::Callback onLoaded)
    {
        if (AdNetworkManager* ads = AdNetworkManager::Instance())
            ads->LoadBanner(std::move(onLoaded));
    };
    services.InitializeEventAnalytics = [](BootServices::Callback onInitialized)
    { EventAnalyticsManager::Initialize(std::move(onInitialized)); };
    services.SendEventAnalyticsBootEvent = [] { EventAnalyticsManager::SendBootEvent(); };
    // Initialisation and activation are separate hooks here, unlike in
    // SocialPlatform::InitializeWithActivation. The boot sequence has to wait for onInitialized
    // before it calls ReportAppActivation; with the local SDK an earlier report is logged and not
    // recorded.
    services.InitializeSocialSdk = [](BootServices::Callback onInitialized)
    {
        if (const auto& sdk = SocialPlatform::Sdk())
            sdk->Init(std::move(onInitialized));
    };
    services.ReportAppActivation = []
    {
        if (const auto& sdk = SocialPlatform::Sdk())
            sdk->ActivateApp();
    };
    services.InitializeProgressionAnalytics = [] { ProgressionAnalyticsManager::Initialize(); };
    services.SendProgressionBootEvent = [] { ProgressionAnalyticsManager::SendBootEvent(); };
    BootServices::Install(std::move(services));

    Game::GameServices::Install(std::make_shared<GameEventAnalytics>(),
                                std::make_shared<GameProgressionAnalytics>(),
                                std::make_shared<GameInterstitialAds>());
}

// Undoes Start from the outside in: gameplay and boot hooks go first, so nothing new is sent
// through them while the SDKs and the store are taken down.
void Stop()
{
    Game::GameServices::Reset();
    // An empty set of hooks replaces the installed one, which releases the lambdas made in Start.
    BootServices::Install({});
    if (AdNetworkManager* ads = AdNetworkManager::Instance())
        ads->SetSdk(nullptr);
    EventAnalyticsManager::Use(nullptr);
    ProgressionAnalyticsManager::Use(nullptr);
    SocialPlatform::Use(nullptr);
    // Bound by reference, so the reset below clears the static handle itself and not a copy. The
    // check covers a Stop with no store made.
    if (auto& store = Store())
    {
        // Closed explicitly instead of by dropping the reference, because another holder of the
        // shared pointer would delay the destructor.
        store->Close();
        store.reset();
    }
    // Comes last so that messages logged by the shutdown steps above are pumped too.
    Services::PumpLog();
}

} // namespace

void RegisterServicesTypes()
{
    BannerAreaCanvas::Register();
    ATTManager::Register();
}

// The component types are registered at once, while Start and Stop wait for the engine to run the
// module.
void RegisterServices()
{
    RegisterServicesTypes();
    Engine::Modules::Register(Engine::Module{"services", &Start, &Stop, 50});
}

} // namespace Quorl
