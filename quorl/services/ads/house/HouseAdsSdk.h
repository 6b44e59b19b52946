#pragma once
// The house-ads service: the ad-mediation SDK interface served by the game's
// own creatives (local PNG files) and drawn by the game. It behaves like a
// mediation SDK seen from the game: loads take the configured latency and
// fail at the configured rate (or when a creative cannot be read) with a
// load-failed event; a loaded banner shows itself at the bottom of the
// screen; an interstitial is a full-screen overlay whose close button
// appears after a countdown; a rewarded video plays for its duration and
// grants its reward when watched to the end. Every event is raised on the
// main thread, never inside the call that caused it, and each show ends
// with exactly one closed or show-failed event.
//
// Made with std::make_shared (pending loads hold it weakly).
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Object.h"
#include "engine/rx/Disposable.h"
#include "quorl/services/ads/AdMediationSdk.h"
#include "quorl/services/ads/house/HouseAdsSettings.h"
#include "quorl/services/ads/house/HouseAdsView.h"

namespace Engine
{
class Texture2D;
}

namespace Quorl::Services
{

class HouseAdsSdk : public AdMediationSdk, public std::enable_shared_from_this<HouseAdsSdk>
{
public:
    // Error codes of the house-ads service.
    static constexpr int ErrorNotInitialized = 508;
    static constexpr int ErrorNoAdsToShow = 509;
    static constexpr int ErrorNoFill = 606;
    static constexpr int ErrorCreativeUnreadable = 1001;
    static constexpr int ErrorAlreadyShowing = 1036;

    explicit HouseAdsSdk(HouseAdsSettings settings, std::uint32_t seed = std::random_device{}());
    ~HouseAdsSdk() override;

    void SetClientSideCallbacks(bool enabled) override { clientSideCallbacks = enabled; }
    void Init(const std::string& appKey) override;
    void ShouldTrackNetworkState(bool track) override { trackNetworkState = track; }
    void ValidateIntegration() override;

    void LoadInterstitial() override;
    bool IsInterstitialReady() override { return interstitial == Interstitial::Ready; }
    void ShowInterstitial() override;

    bool IsRewardedVideoAvailable() override { return rewardedAvailable && !IsOverlayShowing(); }
    void ShowRewardedVideo() override;

    void LoadBanner(BannerSize size, BannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    // What is on screen (tests, the debug console).
    bool IsBannerVisible() const;
    // The banner's and the overlay's widgets; empty while none is on screen.
    BannerView Banner() const { return bannerRoot.Get() ? banner : BannerView{}; }
    OverlayView Overlay() const { return liveOverlay.Get() ? overlay : OverlayView{}; }
    bool IsOverlayShowing() const { return liveOverlay.Get() != nullptr; }
    const HouseAdsSettings& Settings() const { return settings; }

    // Seconds of wall-clock time; Engine::Time::RealtimeSinceStartup unless
    // replaced (tests drive it by hand).
    using WallClock = std::function<double()>;
    void SetWallClock(WallClock clock);

private:
    enum class Interstitial
    {
        NotLoaded,
        Loading,
        Ready,
        Showing,
    };
    enum class OverlayKind
    {
        None,
        Interstitial,
        Rewarded,
    };

    // Runs on a later frame of the main thread while this SDK exists.
    void Post(std::function<void(HouseAdsSdk&)> action, float delaySeconds = 0.f);
    // Reads a creative after the load latency; `done` gets the texture or an error.
    void
    LoadCreative(const std::string& creative,
                 std::function<void(HouseAdsSdk&, std::shared_ptr<Engine::Texture2D>, const AdError*)> done);
    bool RollFailure();
    void RaiseLater(const Engine::Signal<>& event);
    void RaiseLater(const Engine::Signal<const AdError&>& event, AdError error);

    void RequestRewardedVideo();
    void SetRewardedAvailable(bool available);
    void OpenOverlay(OverlayKind kind, std::shared_ptr<Engine::Texture2D> creative);
    // Real seconds the frame took, as far as the overlay's countdown goes.
    float OverlayFrameTime();
    void TickOverlay(float seconds);
    void CloseOverlay();
    // The overlay went away without its close button (scene reset, shutdown).
    void OverlayDestroyed(Engine::GameObject* root);
    void ClickCreative(const Engine::Signal<>* plain, const Engine::Signal<const AdPlacement&>* placed);

    HouseAdsSettings settings;
    std::mt19937 random;
    bool clientSideCallbacks = false;
    bool trackNetworkState = false;
    bool initialized = false;

    Interstitial interstitial = Interstitial::NotLoaded;
    std::shared_ptr<Engine::Texture2D> interstitialCreative;

    bool rewardedAvailable = false;
    bool rewardedLoading = false;
    std::shared_ptr<Engine::Texture2D> rewardedCreative;

    // Each banner request has its number; a load finishing for an older one
    // (the banner was destroyed or reloaded meanwhile) is dropped.
    std::uint64_t bannerRequest = 0;
    BannerView banner;
    Engine::WeakRef<Engine::GameObject> bannerRoot;
    bool bannerVisible = false;

    OverlayView overlay;
    Engine::WeakRef<Engine::GameObject> liveOverlay;
    // Identity of the overlay being shown, to handle its end once.
    const Engine::GameObject* liveOverlayObject = nullptr;
    OverlayKind overlayKind = OverlayKind::None;
    float overlayElapsed = 0.f;
    WallClock wallClock;
    double overlayWallLast = 0.0;
    bool rewardGranted = false;
    Engine::Rx::Disposable overlayTicks;
};

} // namespace Quorl::Services
