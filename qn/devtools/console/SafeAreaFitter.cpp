/*
 * Turns the safe area into panel anchors, and does so again only when the area or the screen size
 * differs from the last one seen.
 */
#include "qn/devtools/console/SafeAreaFitter.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace QN::Console
{

void SafeAreaFitter::Fit(Engine::UI::RectTransform& panel, const Engine::UI::Rect& safeArea,
                         glm::vec2 screenSize)
{
    // Avoids a division by zero; the panel keeps its old layout.
    if (screenSize.x <= 0.f || screenSize.y <= 0.f)
        return;
    // On a 1000 by 2000 screen, a safe area from (0, 100) to (1000, 1900) gives anchors (0, 0.05)
    // and (1, 0.95).
    panel.SetAnchorMin(safeArea.Min / screenSize);
    panel.SetAnchorMax(safeArea.Max / screenSize);
    panel.SetSizeDelta({0.f, 0.f});
    panel.SetAnchoredPosition({0.f, 0.f});
}

void SafeAreaFitter::Update()
{
    if (panel == nullptr)
        return;
    const Engine::UI::Rect area = Engine::UI::Screen::SafeArea();
    const glm::vec2 screen{static_cast<float>(Engine::UI::Screen::Width()),
                           static_cast<float>(Engine::UI::Screen::Height())};
    if (lastArea && *lastArea == area && lastScreen == screen)
        return;
    lastArea = area;
    lastScreen = screen;
    Fit(*panel, area, screen);
}

} // namespace QN::Console
