// The house ads in a real window, for screenshots: a plain game-coloured
// screen with the banner at the bottom and, from frame --show-at on, an
// interstitial over it.
//
//   house_ads_sample --frames 200 --screenshot-at 60:banner.png --screenshot-at 150:interstitial.png
#include <memory>

#include <CLI/CLI.hpp>

#include "engine/app/App.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "quorl/services/ServiceLog.h"
#include "quorl/services/ads/AdNetworkManager.h"
#include "quorl/services/ads/house/HouseAdsSdk.h"

namespace
{

// Kept at namespace scope because both the flag setup and the captureless frame hook use it, and
// the hook reads it long after BuildScene has returned.
long long showAt = 90;

void BuildScene(Engine::Scene&)
{
    auto* cameraObject = Engine::GameObject::Create("Main Camera");
    cameraObject->AddComponent<Engine::Camera>();

    auto* canvasObject = Engine::GameObject::Create("GameUi");
    canvasObject->AddComponent<Engine::UI::Canvas>();
    auto* scaler = canvasObject->AddComponent<Engine::UI::CanvasScaler>();
    scaler->ReferenceResolution = {750.f, 1334.f};
    // In the 540x960 window the width ratio is 540/750 = 0.72 and the height ratio 960/1334 is
    // about 0.72 too, so the weight between them hardly matters here.
    scaler->MatchWidthOrHeight = 0.5f;
    canvasObject->AddComponent<Engine::UI::RectTransform>();
    auto* backgroundObject = Engine::GameObject::Create("Green");
    backgroundObject->GetTransform()->SetParent(canvasObject->GetTransform(), false);
    backgroundObject->AddComponent<Engine::UI::RectTransform>()->StretchToParent();
    backgroundObject->AddComponent<Engine::UI::Image>()->Color = {0.22f, 0.62f, 0.3f, 1.f};
    auto* labelObject = Engine::GameObject::Create("Stage");
    labelObject->GetTransform()->SetParent(canvasObject->GetTransform(), false);
    labelObject->AddComponent<Engine::UI::RectTransform>()->StretchToParent();
    auto* label = labelObject->AddComponent<Engine::UI::Text>();
    label->SetText("STAGE 3");
    label->SetFontSize(80.f);
    label->SetAlignment(Engine::TextAnchor::MiddleCenter);
    label->Color = {1.f, 1.f, 1.f, 1.f};

    Quorl::Services::HouseAdsSettings settings = Quorl::Services::HouseAdsSettings::Current();
    auto sdk = std::make_shared<Quorl::Services::HouseAdsSdk>(settings);
    auto* ads = Quorl::AdNetworkManager::Instance();
    // The manager gets its SDK before Initialize, and both come before the first banner request.
    ads->SetSdk(sdk);
    ads->Initialize();
    // No ShowBanner call is needed: the house banner appears by itself once loaded.
    ads->LoadBanner([] { Quorl::Services::Log("banner loaded"); });
    Engine::FrameHooks::Add(Engine::FramePhase::BeforeUpdate,
                            []
                            {
                                // The hook runs on each frame, so the test is for equality: the
                                // interstitial is requested once. If none is loaded on that frame,
                                // the second callback logs an error and nothing tries again.
                                if (Engine::Time::FrameCount() == showAt)
                                    Quorl::AdNetworkManager::Instance()->ShowInterstitial(
                                        [] { Quorl::Services::Log("interstitial closed"); },
                                        [] { Quorl::Services::LogError("no interstitial to show"); });
                            });
}

} // namespace

int main(int argc, char** argv)
{
    Engine::Platform::Register();
    // The scene must be registered before Run, which is given only its name in FirstScene. The two
    // strings have to match.
    Engine::SceneManager::RegisterSceneBuilder("HouseAdsSample", BuildScene);
    Engine::App::Options options;
    options.ProductName = "house-ads-sample";
    options.FirstScene = "HouseAdsSample";
    options.Window = {"house ads", 540, 960};
    options.AddFlags = [](CLI::App& cli)
    {
        Engine::Platform::AddFlags(cli);
        // CLI11 keeps a reference to showAt and writes it while parsing, so the variable must
        // outlive this callback. Without the flag it stays at 90. A frame number that has already
        // passed when the hook is added never matches, and no interstitial is requested.
        cli.add_option("--show-at", showAt, "Show the interstitial on this frame");
    };
    return Engine::App::Run(argc, argv, options);
}
