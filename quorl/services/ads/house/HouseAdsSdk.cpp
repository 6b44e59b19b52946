/*
 * Serves banners, interstitials and rewarded videos from image files in the content directory,
 * behind the event interface of a mediation SDK. Loads go through LoadCreative, which waits, may
 * fail on purpose and hands over a texture or an error. Interstitials and rewarded videos share
 * one overlay: OpenOverlay builds it, TickOverlay runs its countdown each frame, and CloseOverlay
 * or the destruction of its object ends in OverlayDestroyed, which raises the closed event. Init
 * has to come before interstitial and banner loads, and the object must be owned by a shared_ptr,
 * because deferred work holds it weakly.
 */
#include "quorl/services/ads/house/HouseAdsSdk.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "engine/app/Application.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Texture2D.h"
#include "engine/rx/FrameSources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "quorl/services/ServiceLog.h"
#include "quorl/services/ads/BannerAreaCanvas.h"
#include "quorl/sound/SoundManager.h"

namespace Quorl::Services
{

// The seed fixes the sequence of simulated load failures, so a run can be repeated. The default
// clock reads real time since startup and can be replaced through SetWallClock.
HouseAdsSdk::HouseAdsSdk(HouseAdsSettings settings, std::uint32_t seed)
    : settings(std::move(settings))
    , random(seed)
    , wallClock([] { return static_cast<double>(Engine::Time::RealtimeSinceStartup()); })
{
}

void HouseAdsSdk::SetWallClock(WallClock clock)
{
    // An empty function is ignored, because OpenOverlay and OverlayFrameTime call the clock
    // without checking it.
    if (clock)
        wallClock = std::move(clock);
}

HouseAdsSdk::~HouseAdsSdk()
{
    overlayTicks.Dispose();
    // Objects of an SDK that goes away before the world does.
    if (Engine::GameObject* root = bannerRoot.Get())
        Engine::DestroyImmediate(root);
    if (Engine::GameObject* root = liveOverlay.Get())
    {
        overlay = {};
        liveOverlay.Reset();
        Engine::DestroyImmediate(root);
    }
}

// Starts the first rewarded load; later ones follow from closing a rewarded overlay or from a
// failed load. A repeated call stops at the initialized flag, so it starts no second load.
void HouseAdsSdk::Init(const std::string& appKey)
{
    if (appKey.empty())
        LogError("HouseAds: Init without an app key; ads are served anyway (set AdNetworkConfig)");
    if (initialized)
        return;
    initialized = true;
    RequestRewardedVideo();
}

// Only reports missing files. Nothing is disabled, and a file added later still loads, since
// LoadCreative looks for it afresh at each request.
void HouseAdsSdk::ValidateIntegration()
{
    const std::filesystem::path content = Engine::Resources::ContentDirectory();
    for (const std::string* creative :
         {&settings.bannerCreative, &settings.interstitialCreative, &settings.rewardedCreative})
        if (!std::filesystem::exists(content / *creative))
            LogError("HouseAds: creative " + (content / *creative).string() +
                     " is missing; that ad will fail to load");
}

// --- Plumbing ---------------------------------------------------------------

void HouseAdsSdk::Post(std::function<void(HouseAdsSdk&)> action, float delaySeconds)
{
    // weak_from_this is empty until a shared_ptr owns the object, so neither the constructor nor
    // an instance on the stack can post.
    std::weak_ptr<HouseAdsSdk> weak = weak_from_this();
    if (weak.expired())
    {
        LogError("HouseAds: the SDK must be made with std::make_shared; an event is lost");
        return;
    }
    Engine::Rx::Timer(std::max(0.f, delaySeconds), true)
        .Subscribe(
            [weak, action](std::int64_t)
            {
                // The lock keeps the SDK alive while the action runs. When it is already gone, the
                // action is dropped silently.
                if (auto self = weak.lock())
                    action(*self);
            });
}

// Keeps the signal's address, not a copy, so the signal must live as long as the SDK; the callers
// pass signals from Events(). Listeners are looked up when the event is raised, so one added in
// the meantime hears it too.
void HouseAdsSdk::RaiseLater(const Engine::Signal<>& event)
{
    const Engine::Signal<>* target = &event;
    Post([target](HouseAdsSdk&) { target->Emit(); });
}

// The error is copied into the action, so callers may pass a temporary.
void HouseAdsSdk::RaiseLater(const Engine::Signal<const AdError&>& event, AdError error)
{
    const Engine::Signal<const AdError&>* target = &event;
    Post([target, error](HouseAdsSdk&) { target->Emit(error); });
}

bool HouseAdsSdk::RollFailure()
{
    if (settings.failureRate <= 0.f)
        return false;
    // The draw lies in [0, 1): a rate of 0.25 fails about one load in four, and a rate of 1 fails
    // them all. A rate of zero or less returns above without using up a random number.
    return std::uniform_real_distribution<float>(0.f, 1.f)(random) < settings.failureRate;
}

// Calls `done` once after the configured latency, with either a texture and no error or no texture
// and an error. The error is a local of this action, so `done` must copy whatever it wants to keep
// beyond the call.
void HouseAdsSdk::LoadCreative(
    const std::string& creative,
    std::function<void(HouseAdsSdk&, std::shared_ptr<Engine::Texture2D>, const AdError*)> done)
{
    Post(
        [creative, done](HouseAdsSdk& self)
        {
            if (self.RollFailure())
            {
                const AdError error{ErrorNoFill, "No fill"};
                done(self, nullptr, &error);
                return;
            }
            const std::filesystem::path file = Engine::Resources::ContentDirectory() / creative;
            std::string why;
            auto texture = Engine::Texture2D::FromFile(file.string(), &why);
            if (!texture)
            {
                const AdError error{ErrorCreativeUnreadable,
                                    "creative " + file.string() + " cannot be read: " + why};
                done(self, nullptr, &error);
                return;
            }
            done(self, std::move(texture), nullptr);
        },
        settings.loadLatencySeconds);
}

// --- Interstitial -----------------------------------------------------------

void HouseAdsSdk::LoadInterstitial()
{
    if (!initialized)
    {
        RaiseLater(Events().InterstitialAdLoadFailedEvent,
                   AdError{ErrorNotInitialized, "Init has not been called"});
        return;
    }
    if (interstitial != Interstitial::NotLoaded)
        return; // already loading, ready or on screen
    interstitial = Interstitial::Loading;
    LoadCreative(settings.interstitialCreative,
                 [](HouseAdsSdk& self, std::shared_ptr<Engine::Texture2D> texture, const AdError* error)
                 {
                     // Only the load that is still being waited for may change the state.
                     if (self.interstitial != Interstitial::Loading)
                         return;
                     if (error)
                     {
                         // Reset before the event, so a handler that calls LoadInterstitial
                         // straight away is not turned back by the state check.
                         self.interstitial = Interstitial::NotLoaded;
                         self.Events().InterstitialAdLoadFailedEvent.Emit(*error);
                         return;
                     }
                     self.interstitialCreative = std::move(texture);
                     self.interstitial = Interstitial::Ready;
                     self.Events().InterstitialAdReadyEvent.Emit();
                 });
}

void HouseAdsSdk::ShowInterstitial()
{
    if (interstitial != Interstitial::Ready)
    {
        RaiseLater(Events().InterstitialAdShowFailedEvent, AdError{ErrorNoAdsToShow, "No ads to show"});
        return;
    }
    if (IsOverlayShowing())
    {
        RaiseLater(Events().InterstitialAdShowFailedEvent,
                   AdError{ErrorAlreadyShowing, "An ad is already showing"});
        return;
    }
    interstitial = Interstitial::Showing;
    // The texture is moved out, so each show uses up its load. The state stays Showing until
    // OverlayDestroyed sets it back to NotLoaded.
    OpenOverlay(OverlayKind::Interstitial, std::move(interstitialCreative));
    RaiseLater(Events().InterstitialAdOpenedEvent);
    RaiseLater(Events().InterstitialAdShowSucceededEvent);
}

// --- Rewarded video ---------------------------------------------------------

void HouseAdsSdk::SetRewardedAvailable(bool available)
{
    // Listeners hear changes only; setting the same value again raises nothing.
    if (rewardedAvailable == available)
        return;
    rewardedAvailable = available;
    Events().RewardedVideoAvailabilityChangedEvent.Emit(available);
}

void HouseAdsSdk::RequestRewardedVideo()
{
    // One load at a time, and none while a video is waiting to be shown.
    if (rewardedLoading || rewardedAvailable)
        return;
    rewardedLoading = true;
    LoadCreative(settings.rewardedCreative,
                 [](HouseAdsSdk& self, std::shared_ptr<Engine::Texture2D> texture, const AdError* error)
                 {
                     // Cleared before the outcome is handled; otherwise the retry posted below
                     // would stop at the guard in RequestRewardedVideo. Retries go on without a
                     // limit until a load succeeds.
                     self.rewardedLoading = false;
                     if (error)
                     {
                         LogError("HouseAds: no rewarded video (" + error->Description + "); trying again");
                         self.Post([](HouseAdsSdk& again) { again.RequestRewardedVideo(); },
                                   self.settings.rewardedRetrySeconds);
                         return;
                     }
                     self.rewardedCreative = std::move(texture);
                     self.SetRewardedAvailable(true);
                 });
}

void HouseAdsSdk::ShowRewardedVideo()
{
    // Both are checked because they change at different moments: showing moves the creative out at
    // once, while the availability flag drops in a posted action. A second call in between finds
    // the flag still true but no creative, and fails.
    if (!rewardedAvailable || !rewardedCreative)
    {
        RaiseLater(Events().RewardedVideoAdShowFailedEvent, AdError{ErrorNoAdsToShow, "No ads to show"});
        return;
    }
    if (IsOverlayShowing())
    {
        RaiseLater(Events().RewardedVideoAdShowFailedEvent,
                   AdError{ErrorAlreadyShowing, "An ad is already showing"});
        return;
    }
    OpenOverlay(OverlayKind::Rewarded, std::move(rewardedCreative));
    // Posted ahead of the opened and started events, and deferred like them, so the caller's
    // ShowRewardedVideo does not run listeners from inside itself.
    Post([](HouseAdsSdk& self) { self.SetRewardedAvailable(false); });
    RaiseLater(Events().RewardedVideoAdOpenedEvent);
    RaiseLater(Events().RewardedVideoAdStartedEvent);
}

// --- Overlay ----------------------------------------------------------------

void HouseAdsSdk::OpenOverlay(OverlayKind kind, std::shared_ptr<Engine::Texture2D> creative)
{
    // The game's music and effects hold while a full-screen ad shows.
    if (SoundManager* sound = SoundManager::Instance())
        sound->SetPaused(true);
    const bool rewarded = kind == OverlayKind::Rewarded;
    overlay = HouseAdsView::BuildOverlay(rewarded ? "HouseAdsRewardedVideo" : "HouseAdsInterstitial",
                                         std::move(creative), rewarded);
    overlayKind = kind;
    overlayElapsed = 0.f;
    // The starting point for the first frame's real time; without it, time from before the overlay
    // opened would count towards the countdown.
    overlayWallLast = wallClock();
    rewardGranted = false;
    // An interstitial can be closed once its countdown has run out; a
    // rewarded video at any time (without the reward before the end).
    overlay.Close->GetGameObject()->SetActive(rewarded);

    // Held weakly because the overlay's objects may outlive the SDK, and because overlayTicks
    // belongs to the SDK: a strong reference there would keep the SDK alive through its own
    // subscription.
    std::weak_ptr<HouseAdsSdk> weak = weak_from_this();
    overlay.Close->OnClick.AddListener(
        [weak]
        {
            if (auto self = weak.lock())
                self->CloseOverlay();
        });
    overlay.Creative->OnClick.AddListener(
        [weak, rewarded]
        {
            if (auto self = weak.lock())
                rewarded ? self->ClickCreative(nullptr, &self->Events().RewardedVideoAdClickedEvent)
                         : self->ClickCreative(&self->Events().InterstitialAdClickedEvent, nullptr);
        });
    Engine::GameObject* root = overlay.Root;
    liveOverlay = root;
    liveOverlayObject = root;
    root->AddDestroyListener(
        [weak, root]
        {
            if (auto self = weak.lock())
                self->OverlayDestroyed(root);
        });
    overlayTicks = Engine::Rx::EveryUpdate().Subscribe(
        [weak](std::int64_t)
        {
            if (auto self = weak.lock())
                self->TickOverlay(self->OverlayFrameTime());
        });
    // Fills in the status text before the first frame. It has to follow the assignment of
    // liveOverlay, without which TickOverlay returns at once.
    TickOverlay(0.f);
}

float HouseAdsSdk::OverlayFrameTime()
{
    const double now = wallClock();
    const float wall = static_cast<float>(now - overlayWallLast);
    // Updated on every call, also when the engine's time is used, so `wall` spans one frame and
    // not the time since the last stall. With a cap of 0.1 and a stall of 3 seconds, the frame
    // counts as 3; an ordinary frame of 0.016 is returned as it is.
    overlayWallLast = now;
    // The engine caps a long frame (a stalled or hidden window) at
    // MaximumDeltaTime, which would stretch the countdown past real time; a
    // capped frame counts for as long as it really took. Other frames keep
    // the engine's time, so headless runs at a fixed frame time stay exact.
    const float frame = Engine::Time::UnscaledDeltaTime();
    if (frame >= Engine::Time::MaximumDeltaTime() && wall > frame)
        return wall;
    return frame;
}

void HouseAdsSdk::TickOverlay(float seconds)
{
    if (!liveOverlay.Get() || !overlay.Root)
        return;
    overlayElapsed += seconds;
    if (overlayKind == OverlayKind::Interstitial)
    {
        // Rounded up for display: with 5 seconds set and 1.2 elapsed, 3.8 are left and the text
        // says 4. At exactly zero the close button appears, so a countdown of zero allows closing
        // from the first tick.
        const float left = settings.interstitialCountdownSeconds - overlayElapsed;
        if (left > 0.f)
        {
            overlay.Status->SetText("Close in " + std::to_string(static_cast<int>(std::ceil(left))));
        }
        else if (!overlay.Close->GetGameObject()->ActiveSelf())
        {
            overlay.Status->SetText("");
            overlay.Close->GetGameObject()->SetActive(true);
        }
        return;
    }
    // The lower bound keeps a duration of zero from dividing by zero; such a video grants its
    // reward on the first frame that takes at least a millisecond.
    const float duration = std::max(0.001f, settings.rewardedDurationSeconds);
    const float progress = std::min(1.f, overlayElapsed / duration);
    overlay.Progress->SetFillAmount(progress);
    if (!rewardGranted && progress >= 1.f)
    {
        // Set before the events so the reward is given once per overlay, even though ticks go on
        // until the player closes it. Ended is raised before Rewarded.
        rewardGranted = true;
        overlay.Status->SetText("Reward granted");
        Events().RewardedVideoAdEndedEvent.Emit();
        Events().RewardedVideoAdRewardedEvent.Emit(AdPlacement{settings.rewardName, settings.rewardAmount});
    }
    else if (!rewardGranted)
    {
        overlay.Status->SetText("Reward in " +
                                std::to_string(static_cast<int>(std::ceil(duration - overlayElapsed))));
    }
}

void HouseAdsSdk::CloseOverlay()
{
    // A second close finds no live overlay and does nothing.
    if (!liveOverlay.Get() || !overlay.Root)
        return;
    if (overlayKind == OverlayKind::Interstitial && !overlay.Close->GetGameObject()->ActiveSelf())
        return; // the countdown still runs
    // The ad is closed now; what is left of it fades out and keeps taking
    // touches meanwhile, so a quick second tap does not reach the game.
    const OverlayView closed = overlay;
    HouseAdsView::FadeOutClosed(closed);
    // Called now rather than when the faded object is destroyed, so the game's sound, the closed
    // event and the next rewarded load do not wait for the fade.
    OverlayDestroyed(closed.Root);
}

void HouseAdsSdk::OverlayDestroyed(Engine::GameObject* root)
{
    // Runs once per overlay: from the close button, or when the object is
    // destroyed by something else; the later call finds it handled.
    if (root != liveOverlayObject)
        return;
    // All overlay state is cleared before the closed event goes out, so a handler may load or show
    // another ad from inside it. The kind is copied first because the branch below still needs it.
    liveOverlayObject = nullptr;
    liveOverlay.Reset();
    overlay = {};
    if (SoundManager* sound = SoundManager::Instance())
        sound->SetPaused(false);
    const OverlayKind kind = overlayKind;
    overlayKind = OverlayKind::None;
    overlayTicks.Dispose();
    if (kind == OverlayKind::Interstitial)
    {
        interstitial = Interstitial::NotLoaded;
        Events().InterstitialAdClosedEvent.Emit();
    }
    else
    {
        Events().RewardedVideoAdClosedEvent.Emit();
        RequestRewardedVideo();
    }
}

// Callers pass the one signal that fits the ad and null for the other. The click is reported
// before the page opens, and also when no address is configured.
void HouseAdsSdk::ClickCreative(const Engine::Signal<>* plain,
                                const Engine::Signal<const AdPlacement&>* placed)
{
    if (plain)
        plain->Emit();
    if (placed)
        placed->Emit(AdPlacement{settings.rewardName, settings.rewardAmount});
    if (!settings.clickUrl.empty() && !Engine::Application::OpenURL(settings.clickUrl))
        LogError("HouseAds: the advertiser's page " + settings.clickUrl + " cannot be opened");
}

// --- Banner -----------------------------------------------------------------

void HouseAdsSdk::LoadBanner(BannerSize, BannerPosition)
{
    if (!initialized)
    {
        RaiseLater(Events().BannerAdLoadFailedEvent,
                   AdError{ErrorNotInitialized, "Init has not been called"});
        return;
    }
    const std::uint64_t request = ++bannerRequest;
    LoadCreative(
        settings.bannerCreative,
        [request](HouseAdsSdk& self, std::shared_ptr<Engine::Texture2D> texture, const AdError* error)
        {
            // Only the newest request counts. If a second load starts while the first is on its
            // way, the first carries 1 against a counter of 2 and ends without any event.
            if (request != self.bannerRequest)
                return;
            if (error)
            {
                self.Events().BannerAdLoadFailedEvent.Emit(*error);
                return;
            }
            // The old banner is replaced only once the new texture is there, so a failed load
            // leaves it in place.
            if (Engine::GameObject* old = self.bannerRoot.Get())
                Engine::DestroyImmediate(old);
            self.banner = HouseAdsView::BuildBanner(
                std::move(texture), static_cast<float>(BannerAreaCanvas::CurrentAreaHeight()));
            self.bannerRoot = self.banner.Root;
            std::weak_ptr<HouseAdsSdk> weak = self.weak_from_this();
            self.banner.Creative->OnClick.AddListener(
                [weak]
                {
                    if (auto sdk = weak.lock())
                    {
                        sdk->Events().BannerAdClickedEvent.Emit();
                        if (!sdk->settings.clickUrl.empty())
                        {
                            if (Engine::Application::OpenURL(sdk->settings.clickUrl))
                                sdk->Events().BannerAdLeftApplicationEvent.Emit();
                            else
                                LogError("HouseAds: the advertiser's page " + sdk->settings.clickUrl +
                                         " cannot be opened");
                        }
                    }
                });
            // A loaded banner shows itself, as the mediation SDK's banners do.
            self.bannerVisible = true;
            self.Events().BannerAdLoadedEvent.Emit();
        });
}

// Without a loaded banner only the flag changes.
void HouseAdsSdk::DisplayBanner()
{
    bannerVisible = true;
    if (Engine::GameObject* root = bannerRoot.Get())
        root->SetActive(true);
}

void HouseAdsSdk::HideBanner()
{
    bannerVisible = false;
    if (Engine::GameObject* root = bannerRoot.Get())
        root->SetActive(false);
}

void HouseAdsSdk::DestroyBanner()
{
    ++bannerRequest; // a load still on its way is dropped
    bannerVisible = false;
    if (Engine::GameObject* root = bannerRoot.Get())
        Engine::Destroy(root);
    bannerRoot.Reset();
    banner = {};
}

// The flag alone is not enough: DisplayBanner sets it even when no banner exists, and the object
// can be deactivated or destroyed from elsewhere.
bool HouseAdsSdk::IsBannerVisible() const
{
    Engine::GameObject* root = bannerRoot.Get();
    return bannerVisible && root != nullptr && root->ActiveSelf();
}

} // namespace Quorl::Services
