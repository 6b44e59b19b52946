/*
 * Checks how SafeAreaRevision changes a panel's RectTransform for a given screen size and safe
 * area. The first test feeds a table of screens straight into Revision() and compares every layout
 * field with a written-out result, including rows where the panel must stay as it was. The second
 * test attaches the component to an object and lets one frame run, so the screen data has to
 * arrive through the engine's own size and safe area override. Both run without a scene file, on
 * objects made inside a FrameRunner.
 */
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "quorl/layout/SafeAreaRevision.h"

namespace
{

using Quorl::SafeAreaRevision;
using Quorl::SafeAreaRevisionType;
using Quorl::SafeAreaScreen;

// The full layout compared after a revision. A row has to spell out the fields that should not
// move as well, so an unwanted change to one of them fails too.
struct Expected
{
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    float scale;
};

// The panel's starting layout: what "left alone" means.
const Expected Untouched{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {3.f, 4.f}, {10.f, 20.f}, 1.f};

// The safe rectangle is given as its two corners in pixels, not as a corner and a size: {{100, 0},
// {1900, 1000}} on a 2000 wide screen leaves 100 pixels free on each side.
SafeAreaScreen Screen(glm::vec2 size, Engine::UI::Rect safe)
{
    return {size, safe, size};
}

// Compares with a tolerance because some expected values come from float divisions such as 750 /
// 0.9. The case name and field name go into the message, since all rows share the same expectation
// lines.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, const char* what, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << name << " " << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << name << " " << what;
}

TEST(SafeAreaRevision, CorrectionsPerScreen)
{
    struct Case
    {
        const char* name;
        SafeAreaScreen screen;
        SafeAreaRevisionType type;
        bool isFit;
        bool isLetterBox;
        bool isRevisionX;
        Expected expected;
    };
    // Full width, fixed height of 750 around the vertical middle. The 4:3 row expects exactly this
    // although its safe area is inset by 40 pixels at each side, so the letterbox result carries
    // no trace of the notch.
    const Expected letterBox{{0.f, 0.5f}, {1.f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 750.f}, 1.f};
    // A centred fixed size of 1624 by 750, about 2.165:1. The 2.2:1 screens are wider than that
    // and end up here with or without a notch; the 2:1 screens stay below it and follow their safe
    // area.
    const Expected maxAspect{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {1624.f, 750.f}, 1.f};
    // Worked example for the fitting row: the safe height is 900 / 1000 = 0.9, so the scale is 0.9
    // and the size is 1500 / 0.9 by 750 / 0.9, about 1666.7 by 833.3. Scaled back by 0.9 that
    // covers 1500 by 750, the whole 2:1 screen at the reference height.
    const Case cases[] = {
        {"4:3 letterboxed, notch ignored", Screen({1024, 768}, {{40, 0}, {984, 768}}),
         SafeAreaRevisionType::Scale, false, true, true, letterBox},
        {"4:3 without letterbox and full safe area", Screen({1024, 768}, {{0, 0}, {1024, 768}}),
         SafeAreaRevisionType::Scale, false, false, true, Untouched},
        {"reference aspect, full safe area", Screen({1334, 750}, {{0, 0}, {1334, 750}}),
         SafeAreaRevisionType::Scale, false, true, true, Untouched},
        {"scale: h 1, w 0.9",
         Screen({2000, 1000}, {{100, 0}, {1900, 1000}}),
         SafeAreaRevisionType::Scale,
         false,
         true,
         true,
         {{0.05f, 0.f}, {0.95f, 1.f}, {0.5f, 1.f}, {3.f, 4.f}, {10.f, 20.f}, 1.f}},
        {"scale fit: h 0.9",
         Screen({2000, 1000}, {{0, 0}, {2000, 900}}),
         SafeAreaRevisionType::Scale,
         true,
         true,
         true,
         {{0.5f, 1.f},
          {0.5f, 1.f},
          {0.5f, 1.f},
          {3.f, 4.f},
          {750.f / 1000.f * 2000.f / 0.9f, 750.f / 0.9f},
          0.9f}},
        {"anchor: safe area over the display",
         Screen({2000, 1000}, {{100, 50}, {1900, 1000}}),
         SafeAreaRevisionType::Anchor,
         false,
         true,
         true,
         {{0.05f, 0.05f}, {0.95f, 1.f}, {0.5f, 0.5f}, {3.f, 4.f}, {10.f, 20.f}, 1.f}},
        {"revision off", Screen({2000, 1000}, {{100, 0}, {1900, 1000}}), SafeAreaRevisionType::Scale, false,
         true, false, Untouched},
        {"2.2:1 with a notch: fitting, then the fixed centred size",
         Screen({2200, 1000}, {{100, 0}, {2100, 1000}}), SafeAreaRevisionType::Anchor, false, true, true,
         maxAspect},
        {"2.2:1 without a notch", Screen({2200, 1000}, {{0, 0}, {2200, 1000}}), SafeAreaRevisionType::Scale,
         false, true, true, maxAspect},
    };
    for (const auto& c : cases)
    {
        Engine::Testing::FrameRunner runner;
        auto* go = Engine::GameObject::Create("Panel");
        auto* panel = go->AddComponent<Engine::UI::RectTransform>();
        // The odd position (3, 4) and size (10, 20) make a field that was left alone easy to tell
        // from one that was reset to zero or to a full stretch.
        panel->SetAnchorMin(Untouched.anchorMin);
        panel->SetAnchorMax(Untouched.anchorMax);
        panel->SetPivot(Untouched.pivot);
        panel->SetAnchoredPosition(Untouched.position);
        panel->SetSizeDelta(Untouched.sizeDelta);
        // The component is a plain local here and is not attached to an object, so no frame has to
        // run: Revision() gets the panel and the screen as arguments and works at once.
        SafeAreaRevision revision;
        revision.revisionType = c.type;
        revision.isFit = c.isFit;
        revision.isLetterBox = c.isLetterBox;
        revision.isRevisionX = c.isRevisionX;
        revision.Revision(*panel, c.screen);
        ExpectNear(panel->AnchorMin(), c.expected.anchorMin, "anchorMin", c.name);
        ExpectNear(panel->AnchorMax(), c.expected.anchorMax, "anchorMax", c.name);
        ExpectNear(panel->Pivot(), c.expected.pivot, "pivot", c.name);
        ExpectNear(panel->AnchoredPosition(), c.expected.position, "position", c.name);
        ExpectNear(panel->SizeDelta(), c.expected.sizeDelta, "sizeDelta", c.name);
        EXPECT_NEAR(go->GetTransform()->LocalScale().x, c.expected.scale, 1e-4f) << c.name;
    }
}

TEST(SafeAreaRevision, StartReadsTheScreenAndItsSafeArea)
{
    Engine::Testing::FrameRunner runner;
    // Size and override must both be in place before the step below, because that step is when the
    // attached component reads them.
    Engine::Graphics::SetTargetSize(2000, 1000);
    Engine::UI::Screen::SetSafeAreaOverride(Engine::UI::Rect{{100.f, 0.f}, {1900.f, 1000.f}});
    auto* go = Engine::GameObject::Create("Panel");
    auto* panel = go->AddComponent<Engine::UI::RectTransform>();
    go->AddComponent<SafeAreaRevision>();
    runner.Step();
    // Taken back before the checks, so the override does not reach a later test. The panel keeps
    // the layout it was given during the step.
    Engine::UI::Screen::SetSafeAreaOverride(std::nullopt);
    // Same screen and same result as the table row with h 1 and w 0.9, so a component with its
    // default settings behaves as that row does: 100 / 2000 = 0.05 and 1900 / 2000 = 0.95.
    ExpectNear(panel->AnchorMin(), {0.05f, 0.f}, "anchorMin", "start");
    ExpectNear(panel->AnchorMax(), {0.95f, 1.f}, "anchorMax", "start");
    ExpectNear(panel->Pivot(), {0.5f, 1.f}, "pivot", "start");
}

} // namespace
