#pragma once
// SafeAreaRevision: fits a UI panel laid out for the 1334 × 750 landscape
// reference screen to the actual screen, once when the panel starts:
// letterboxing on screens narrower than the reference aspect, a fixed
// 1624 × 750 centred panel on screens wider than the maximum aspect, and the
// device's safe area (notches, rounded corners, system bars) by scaling the
// panel or by moving its anchors.
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/ui/RectLayout.h"

namespace Engine::UI
{
class RectTransform;
}

namespace Quorl
{

enum class SafeAreaRevisionType
{
    Scale = 0,
    Anchor = 1,
};

// What the revision reads from the platform, in pixels (origin bottom left).
struct SafeAreaScreen
{
    glm::vec2 size{0.f};
    Engine::UI::Rect safeArea;
    glm::vec2 systemSize{0.f}; // the first display's native size
    // The running screen (Engine::UI::Screen); on the desktop the display is
    // the window the game draws into.
    static SafeAreaScreen Current();
};

class SafeAreaRevision : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::SafeAreaRevision";

    SafeAreaRevisionType revisionType = SafeAreaRevisionType::Scale;
    bool isRevisionX = true;
    bool isFit = false;
    bool isLetterBox = true;

    // The whole correction for one screen, applied to `panel` and its scale.
    void Revision(Engine::UI::RectTransform& panel, const SafeAreaScreen& screen) const;

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "SafeAreaRevision"; }
    static void RegisterComponents();

protected:
    void Start() override;

private:
    static void RevisionLetterBox(Engine::UI::RectTransform& panel);
    void RevisionScale(Engine::UI::RectTransform& panel, const SafeAreaScreen& screen) const;
    static void RevisionAnchor(Engine::UI::RectTransform& panel, const SafeAreaScreen& screen);
    static void RevisionMaxAspectOver(Engine::UI::RectTransform& panel);
};

} // namespace Quorl
