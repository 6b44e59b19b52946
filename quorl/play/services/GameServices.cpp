#include "quorl/play/services/GameServices.h"

#include "engine/core/Log.h"

namespace Quorl::Game
{
namespace
{
// Logs the name of the call only; the stage number given to the stage events does not reach the
// log.
void Dropped(const char* call)
{
    Engine::Log::Info("{}: no analytics service installed, event dropped", call);
}

class NoEventAnalytics final : public IEventAnalytics
{
public:
    void SendContinueEvent() override { Dropped("EventAnalytics.SendContinueEvent"); }
    void Send2048StageEvent(int) override { Dropped("EventAnalytics.Send2048StageEvent"); }
    void SendNot2048StageEvent(int) override { Dropped("EventAnalytics.SendNot2048StageEvent"); }
    void SendClearStageEvent(int) override { Dropped("EventAnalytics.SendClearStageEvent"); }
    void SendResetEvent() override { Dropped("EventAnalytics.SendResetEvent"); }
};

class NoProgressionAnalytics final : public IProgressionAnalytics
{
public:
    void SendContinueEvent() override { Dropped("ProgressionAnalytics.SendContinueEvent"); }
    void Send2048StageEvent(int) override { Dropped("ProgressionAnalytics.Send2048StageEvent"); }
    void SendNot2048StageEvent(int) override { Dropped("ProgressionAnalytics.SendNot2048StageEvent"); }
    void SendClearStageEvent(int) override { Dropped("ProgressionAnalytics.SendClearStageEvent"); }
    void SendResetButtonEvent() override { Dropped("ProgressionAnalytics.SendResetButtonEvent"); }
};

// With no ad service nothing may be shown.
class NoAds final : public IInterstitialAds
{
public:
    bool CanAdShowMode() const override { return false; }
    void ShowInterstitial(std::function<void()>, std::function<void()> onError) override
    {
        // The error callback runs at once, inside the call, so a caller waiting for the
        // advertisement to end can go on. The check is needed because calling an empty
        // std::function throws.
        if (onError)
            onError();
    }
};

struct Installed
{
    std::shared_ptr<IEventAnalytics> eventAnalytics;
    std::shared_ptr<IProgressionAnalytics> progressionAnalytics;
    std::shared_ptr<IInterstitialAds> ads;
};

// A function-local static is built on first use, so it is ready however early the first call
// comes.
Installed& TheServices()
{
    static Installed installed;
    return installed;
}
} // namespace

void GameServices::Install(std::shared_ptr<IEventAnalytics> eventAnalytics,
                           std::shared_ptr<IProgressionAnalytics> progressionAnalytics,
                           std::shared_ptr<IInterstitialAds> ads)
{
    // A null argument is allowed and selects the fallback for that slot alone. The previous
    // objects are released here, and destroyed if nothing else owns them.
    TheServices() = {std::move(eventAnalytics), std::move(progressionAnalytics), std::move(ads)};
}

void GameServices::Reset()
{
    TheServices() = {};
}

// The reference does not share ownership, so fetch it for each use instead of keeping it across
// Install or Reset.
IEventAnalytics& GameServices::EventAnalytics()
{
    static NoEventAnalytics none;
    return TheServices().eventAnalytics ? *TheServices().eventAnalytics : none;
}

IProgressionAnalytics& GameServices::ProgressionAnalytics()
{
    static NoProgressionAnalytics none;
    return TheServices().progressionAnalytics ? *TheServices().progressionAnalytics : none;
}

IInterstitialAds& GameServices::Ads()
{
    static NoAds none;
    return TheServices().ads ? *TheServices().ads : none;
}

} // namespace Quorl::Game
