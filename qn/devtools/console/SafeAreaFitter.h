#pragma once
// Keeps a panel fitted to the screen's safe area: whenever the screen size
// or the safe area changes, the panel's anchors become the safe area as
// fractions of the screen (no size delta, no offset).
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/RectLayout.h"

namespace Engine::UI
{
class RectTransform;
}

namespace QN::Console
{

class SafeAreaFitter : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::Console::SafeAreaFitter";

    Engine::UI::RectTransform* panel = nullptr;

    // Fits `panel` to `safeArea` on a screen of `screenSize` pixels.
    static void Fit(Engine::UI::RectTransform& panel, const Engine::UI::Rect& safeArea, glm::vec2 screenSize);

    const char* TypeName() const override { return "SafeAreaFitter"; }

protected:
    void Update() override;

private:
    std::optional<Engine::UI::Rect> lastArea;
    glm::vec2 lastScreen{0.f};
};

} // namespace QN::Console
