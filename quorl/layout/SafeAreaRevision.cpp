/*
 * Start takes one snapshot of the screen and passes it to Revision, which picks the correction
 * from the aspect ratio and the safe area. Letterboxing excludes the other corrections, while the
 * safe-area step and the wide-screen step can both run, in that order. Nothing here repeats the
 * fit when the screen changes later.
 */
#include "quorl/layout/SafeAreaRevision.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "quorl/layout/ScreenLayout.h"

namespace Quorl
{

SafeAreaScreen SafeAreaScreen::Current()
{
    SafeAreaScreen screen;
    screen.size = {static_cast<float>(Engine::UI::Screen::Width()),
                   static_cast<float>(Engine::UI::Screen::Height())};
    screen.safeArea = Engine::UI::Screen::SafeArea();
    // With both sizes equal, RevisionAnchor yields fractions of the window.
    screen.systemSize = screen.size;
    return screen;
}

void SafeAreaRevision::Visit(Engine::FieldVisitor& v)
{
    v.Field("revisionType", revisionType);
    v.Field("isRevisionX", isRevisionX);
    v.Field("isFit", isFit);
    v.Field("isLetterBox", isLetterBox);
}

void SafeAreaRevision::RegisterComponents()
{
    Engine::ComponentRegistry::Register<SafeAreaRevision>("SafeAreaRevision");
}

void SafeAreaRevision::Start()
{
    auto* panel = GetComponent<Engine::UI::RectTransform>();
    if (panel == nullptr)
    {
        Engine::Log::Error("SafeAreaRevision on \"{}\": the object has no RectTransform to fit",
                           GetGameObject()->Name());
        return;
    }
    Revision(*panel, SafeAreaScreen::Current());
}

void SafeAreaRevision::Revision(Engine::UI::RectTransform& panel, const SafeAreaScreen& screen) const
{
    // This also protects the divisions by width and height below.
    if (screen.size.x <= 0.f || screen.size.y <= 0.f)
        return; // no screen yet: nothing to fit to
    // The ideal aspect is 1334 / 750, about 1.779, so a 1024 × 768 screen (1.333) is letterboxed
    // if the flag is set.
    const float aspect = screen.size.x / screen.size.y;
    if (aspect < ScreenLayout::IdealAspectRate() && isLetterBox)
    {
        RevisionLetterBox(panel);
        return;
    }
    const glm::vec2 safeSize = screen.safeArea.Size();
    // Despite its name, isRevisionX switches the correction for both axes.
    if (isRevisionX && (safeSize.x != screen.size.x || safeSize.y != screen.size.y))
    {
        if (revisionType == SafeAreaRevisionType::Anchor)
            RevisionAnchor(panel, screen);
        else
            RevisionScale(panel, screen);
    }
    // Running last, this replaces anchors, pivot and size, but a scale set by RevisionScale
    // remains. The limit is about 2.166, so 2436 × 1125 (2.1653) stays below it.
    if (aspect > ScreenLayout::MaxAspectRate())
        RevisionMaxAspectOver(panel);
}

void SafeAreaRevision::RevisionLetterBox(Engine::UI::RectTransform& panel)
{
    // The x anchors stretch to the parent's width; the y anchors coincide, so the size delta's 750
    // is the height itself.
    panel.SetAnchorMin({0.f, 0.5f});
    panel.SetAnchorMax({1.f, 0.5f});
    panel.SetPivot({0.5f, 0.5f});
    panel.SetAnchoredPosition({0.f, 0.f});
    panel.SetSizeDelta({0.f, ScreenLayout::IdealScreenSize.y});
}

void SafeAreaRevision::RevisionMaxAspectOver(Engine::UI::RectTransform& panel)
{
    panel.SetAnchorMin({0.5f, 0.5f});
    panel.SetAnchorMax({0.5f, 0.5f});
    panel.SetPivot({0.5f, 0.5f});
    panel.SetAnchoredPosition({0.f, 0.f});
    panel.SetSizeDelta(ScreenLayout::MaxScreenSize);
}

void SafeAreaRevision::RevisionScale(Engine::UI::RectTransform& panel, const SafeAreaScreen& screen) const
{
    const float h = screen.safeArea.Size().y / screen.size.y;
    const float w = screen.safeArea.Size().x / screen.size.x;
    if (h <= 0.f)
        return; // an empty safe area leaves nothing to scale into
    if (isFit)
    {
        panel.SetAnchorMin({0.5f, 1.f});
        panel.SetAnchorMax({0.5f, 1.f});
        const float reference = ScreenLayout::IdealScreenSize.y;
        // Dividing by h cancels the scale set below. For 2436 × 1125 and h = 0.96 the size is
        // about 1691.7 × 781.25, which scales back to 1624 × 750.
        panel.SetSizeDelta({reference / screen.size.y * screen.size.x / h, reference / h});
    }
    else
    {
        // The side margin makes up for the width that the uniform scale h does not match: h = 0.96
        // and w = 0.90 give m = 0.03, a span of 0.94, and 0.94 × 0.96 is about 0.90. When w
        // exceeds h, m is negative and the panel is widened.
        const float m = (h - w) * 0.5f;
        panel.SetAnchorMin({m, 0.f});
        panel.SetAnchorMax({1.f - m, 1.f});
    }
    // With the pivot at the top centre, the scale shrinks the panel towards its top edge.
    panel.SetPivot({0.5f, 1.f});
    panel.GetTransform()->SetLocalScale({h, h, h});
}

void SafeAreaRevision::RevisionAnchor(Engine::UI::RectTransform& panel, const SafeAreaScreen& screen)
{
    const Engine::UI::Rect& area = screen.safeArea;
    const glm::vec2 system = screen.systemSize;
    // Pixels become fractions of the display: a left edge at 132 of 2436 gives about 0.054.
    // Offsets and scale stay as they were.
    panel.SetAnchorMin({area.Min.x / system.x, area.Min.y / system.y});
    panel.SetAnchorMax({area.Max.x / system.x, area.Max.y / system.y});
}

} // namespace Quorl
