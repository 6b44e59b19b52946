/*
 * Builds the two ad layouts as trees of UI objects and fades a closed overlay out. Root makes a
 * canvas that outlives scene changes, Child places a rectangle in it, and Label and Creative put
 * text or a picture on such a rectangle; BuildBanner and BuildOverlay assemble these and return
 * raw pointers to the parts a caller has to drive. No click handler is attached here and no
 * countdown runs here. After FadeOutClosed the overlay's objects live only until the fade ends, so
 * the view's pointers must not be used beyond that.
 */
#include "quorl/services/ads/house/HouseAdsView.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "quorl/sound/UISelectableSoundHelper.h"

namespace Quorl::Services
{

namespace
{

using Engine::GameObject;
using Engine::UI::RectTransform;

// The game's canvases use this reference resolution; the banner height is
// in the same units.
constexpr glm::vec2 ReferenceResolution{750.f, 1334.f};

// Since the root is kept across scenes, a scene change does not clean it up; it has to be
// destroyed explicitly, as ClosingBackdrop does for overlays.
GameObject* Root(const char* name, int sortOrder)
{
    auto* root = GameObject::Create(name);
    Engine::KeepAcrossScenes(root);
    root->AddComponent<Engine::UI::Canvas>()->SortOrder = sortOrder;
    auto* scaler = root->AddComponent<Engine::UI::CanvasScaler>();
    scaler->ReferenceResolution = ReferenceResolution;
    // The width is kept (portrait): the 750-unit creatives fit every aspect.
    scaler->MatchWidthOrHeight = 0.f;
    root->AddComponent<RectTransform>();
    return root;
}

// Equal anchors make `size` the rectangle's own size. Where the anchors differ on an axis, `size`
// is added to the parent's span on that axis, so 0 fills the parent and a negative value leaves
// margins.
RectTransform* Child(GameObject* parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                     glm::vec2 position, glm::vec2 size)
{
    auto* go = GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    auto* rect = go->AddComponent<RectTransform>();
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    // The pivot is the midpoint of the anchors. The banner strip's anchors (0, 0) and (1, 0) give
    // (0.5, 0), so it stands on the bottom edge and its height grows upwards.
    rect->SetPivot({(anchorMin.x + anchorMax.x) / 2.f, (anchorMin.y + anchorMax.y) / 2.f});
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

Engine::UI::Text* Label(GameObject* parent, const char* name, const std::string& text, float size,
                        Engine::TextAnchor alignment)
{
    auto* rect = Child(parent, name, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f});
    auto* label = rect->GetGameObject()->AddComponent<Engine::UI::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(alignment);
    label->SetSupportRichText(false);
    label->Color = {1.f, 1.f, 1.f, 1.f};
    // Labels let touches through, so a tap on the "×" reaches the close button's image instead of
    // stopping at the text.
    label->RaycastTarget = false;
    return label;
}

// The creative as a clickable picture, fitted into `box` keeping its shape.
Engine::UI::Button* Creative(GameObject* parent, std::shared_ptr<Engine::Texture2D> texture, glm::vec2 box,
                             glm::vec2 anchor, glm::vec2 position)
{
    // At least 1, so that a texture without width or height does not divide by zero below.
    const float w = static_cast<float>(std::max(1, texture->Width()));
    const float h = static_cast<float>(std::max(1, texture->Height()));
    // The smaller ratio wins, so neither side leaves the box. A 1500x500 texture in the 690x1040
    // box has ratios 0.46 and 2.08; it is scaled by 0.46 to 690x230.
    const float scale = std::min(box.x / w, box.y / h);
    auto* rect = Child(parent, "Creative", anchor, anchor, position, {w * scale, h * scale});
    auto* picture = rect->GetGameObject()->AddComponent<Engine::UI::RawImage>();
    picture->Texture = std::move(texture);
    return rect->GetGameObject()->AddComponent<Engine::UI::Button>();
}

// The backdrop of a closed overlay, fading out; its object goes when done.
class ClosingBackdrop : public Engine::Component
{
public:
    // Not owned: the image sits on a child of the object this component is on, and goes away with
    // it.
    Engine::UI::Image* Backdrop = nullptr;
    float StartAlpha = 1.f;
    const char* TypeName() const override { return "HouseAdsClosingBackdrop"; }

protected:
    void Update() override
    {
        // Unscaled time keeps the fade running while the game's time scale is 0.
        elapsed += Engine::Time::UnscaledDeltaTime();
        // The share of the fade still to go, never below 0 even when a long frame overshoots the
        // end. From a start alpha of 0.92, 0.125 of the 0.5 seconds leaves 0.75 of it, an alpha of
        // 0.69.
        const float left = std::max(0.f, 1.f - elapsed / HouseAdsView::CloseFadeSeconds);
        if (Backdrop)
            Backdrop->Color.a = StartAlpha * left;
        if (left <= 0.f)
            Engine::Destroy(GetGameObject());
    }

private:
    float elapsed = 0.f;
};

} // namespace

void HouseAdsView::FadeOutClosed(const OverlayView& view)
{
    // A default-constructed view, as when no overlay is on screen, has nothing to fade.
    if (!view.Root || !view.Backdrop)
        return;
    Engine::GameObject* backdrop = view.Backdrop->GetGameObject();
    Engine::Transform* root = view.Root->GetTransform();
    // The siblings are switched off, not destroyed; the root's destruction takes them along later.
    // The creative's badge is its child and disappears with it. The backdrop stays active because
    // its image is what goes on catching touches.
    for (std::size_t i = 0; i < root->ChildCount(); ++i)
        if (Engine::GameObject* child = root->GetChild(i)->GetGameObject(); child != backdrop)
            child->SetActive(false);
    // The component goes on the root, not on the backdrop, because it destroys its own object when
    // done and the whole overlay has to go.
    auto* fade = view.Root->AddComponent<ClosingBackdrop>();
    fade->Backdrop = view.Backdrop;
    // Starting from the current alpha avoids a jump in brightness on the first frame of the fade.
    fade->StartAlpha = view.Backdrop->Color.a;
}

BannerView HouseAdsView::BuildBanner(std::shared_ptr<Engine::Texture2D> creative, float height)
{
    BannerView view;
    view.Root = Root("HouseAdsBanner", BannerSortOrder);
    auto* strip = Child(view.Root, "BannerArea", {0.f, 0.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, height});
    strip->GetGameObject()->AddComponent<Engine::UI::Image>()->Color = {0.08f, 0.08f, 0.1f, 1.f};
    // The box is as wide as the reference resolution, which is the canvas width on every screen
    // because the scaler matches the width. A creative of another shape leaves the strip's dark
    // colour visible around it.
    view.Creative = Creative(strip->GetGameObject(), std::move(creative), {ReferenceResolution.x, height},
                             {0.5f, 0.5f}, {0.f, 0.f});
    auto* badge = Child(strip->GetGameObject(), "Badge", {0.f, 1.f}, {0.f, 1.f}, {30.f, -16.f}, {52.f, 28.f});
    badge->GetGameObject()->AddComponent<Engine::UI::Image>()->Color = {0.95f, 0.75f, 0.1f, 1.f};
    Label(badge->GetGameObject(), "Label", "AD", 20.f, Engine::TextAnchor::MiddleCenter)->Color = {0.1f, 0.1f,
                                                                                                   0.1f, 1.f};
    return view;
}

OverlayView HouseAdsView::BuildOverlay(const char* name, std::shared_ptr<Engine::Texture2D> creative,
                                       bool withProgress)
{
    OverlayView view;
    view.Root = Root(name, OverlaySortOrder);
    // The dimmed backdrop also catches every touch meant for the game.
    auto* backdrop = Child(view.Root, "Backdrop", {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f});
    view.Backdrop = backdrop->GetGameObject()->AddComponent<Engine::UI::Image>();
    // FadeOutClosed reads this alpha back as the start of its fade.
    view.Backdrop->Color = {0.f, 0.f, 0.f, 0.92f};

    view.Creative = Creative(view.Root, std::move(creative), {690.f, 1040.f}, {0.5f, 0.5f}, {0.f, -10.f});

    // The "AD" badge on the creative's top-left corner, clear of the screen's
    // corners (the close button; the developer builds' DEBUG trigger).
    auto* badge =
        Child(view.Creative->GetGameObject(), "Badge", {0.f, 1.f}, {0.f, 1.f}, {50.f, -28.f}, {76.f, 40.f});
    auto* badgeImage = badge->GetGameObject()->AddComponent<Engine::UI::Image>();
    badgeImage->Color = {0.95f, 0.75f, 0.1f, 1.f};
    badgeImage->RaycastTarget = false; // a tap there is the creative's
    Label(badge->GetGameObject(), "Label", "AD", 28.f, Engine::TextAnchor::MiddleCenter)->Color = {0.1f, 0.1f,
                                                                                                   0.1f, 1.f};

    auto* status = Child(view.Root, "Status", {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -60.f}, {440.f, 60.f});
    // Empty until the caller writes the countdown or reward text through view.Status.
    view.Status = Label(status->GetGameObject(), "Text", "", 32.f, Engine::TextAnchor::MiddleCenter);

    // On the right, below the band where the game keeps its corner button
    // (the restart button, pushed down by a notch at most ~100 units).
    auto* close =
        Child(view.Root, "CloseButton", {1.f, 1.f}, {1.f, 1.f}, {-60.f, CloseButtonY}, {80.f, 80.f});
    close->GetGameObject()->AddComponent<Engine::UI::Image>()->Color = {1.f, 1.f, 1.f, 0.9f};
    Label(close->GetGameObject(), "Label", "×", 60.f, Engine::TextAnchor::MiddleCenter)->Color = {0.1f, 0.1f,
                                                                                                  0.1f, 1.f};
    view.Close = close->GetGameObject()->AddComponent<Engine::UI::Button>();
    close->GetGameObject()->AddComponent<UISelectableSoundHelper>()->seName = "click";

    // Without progress, view.Progress stays null, so callers must test it before moving the bar.
    if (withProgress)
    {
        // Stretched across the canvas less 120 units: 750 wide leaves 630, a margin of 60 on each
        // side.
        auto* track = Child(view.Root, "ProgressTrack", {0.f, 0.f}, {1.f, 0.f}, {0.f, 60.f}, {-120.f, 16.f});
        track->GetGameObject()->AddComponent<Engine::UI::Image>()->Color = {0.3f, 0.3f, 0.3f, 1.f};
        auto* fill = Child(track->GetGameObject(), "Fill", {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f});
        view.Progress = fill->GetGameObject()->AddComponent<Engine::UI::Image>();
        view.Progress->Color = {0.95f, 0.75f, 0.1f, 1.f};
        // The fill covers the whole track and is revealed by its fill amount, so the caller moves
        // the bar with SetFillAmount from 0 to 1 and never resizes it.
        view.Progress->Type = Engine::UI::ImageType::Filled;
        view.Progress->SetFillAmount(0.f);
        view.Progress->RaycastTarget = false;
    }
    return view;
}

} // namespace Quorl::Services
