#pragma once
// The house ads on screen, built from engine UI objects in a canvas of their
// own above the game's (kept across scene changes): the banner strip at the
// bottom, in the height BannerAreaCanvas keeps free, and the full-screen
// overlay of interstitials and rewarded videos with its countdown or
// progress, an "AD" badge and a close button.
#include <memory>
#include <string>

namespace Engine
{
class GameObject;
class Texture2D;
namespace UI
{
class Button;
class Image;
class Text;
} // namespace UI
} // namespace Engine

namespace Quorl::Services
{

struct BannerView
{
    Engine::GameObject* Root = nullptr;
    Engine::UI::Button* Creative = nullptr;
};

struct OverlayView
{
    Engine::GameObject* Root = nullptr;
    Engine::UI::Button* Creative = nullptr;
    Engine::UI::Button* Close = nullptr;
    Engine::UI::Text* Status = nullptr;    // countdown or reward progress text
    Engine::UI::Image* Progress = nullptr; // filled bar (rewarded videos)
    Engine::UI::Image* Backdrop = nullptr; // the dimmed full-screen back, catching touches
};

struct HouseAdsView
{
    // Sort orders: the banner above the game's canvases, overlays above all.
    static constexpr int BannerSortOrder = 800;
    static constexpr int OverlaySortOrder = 900;

    static BannerView BuildBanner(std::shared_ptr<Engine::Texture2D> creative, float heightInCanvasUnits);
    static OverlayView BuildOverlay(const char* name, std::shared_ptr<Engine::Texture2D> creative,
                                    bool withProgress);

    // How long a closed overlay keeps taking touches while its backdrop fades.
    static constexpr float CloseFadeSeconds = 0.5f;
    // The close button's centre, reference units below the top edge.
    static constexpr float CloseButtonY = -320.f;
    // Turns a closed overlay into a fading backdrop that still catches every
    // touch (a second tap of a double tap on the close button lands on it,
    // not on the game's buttons beneath) and removes itself after
    // CloseFadeSeconds of real time.
    static void FadeOutClosed(const OverlayView& view);
};

} // namespace Quorl::Services
