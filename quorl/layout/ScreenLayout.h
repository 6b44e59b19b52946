#pragma once
// The screen sizes the UI layout is drawn for: the ideal landscape size and
// the widest one still filled before letter-boxing.
#include <glm/vec2.hpp>

namespace Quorl
{

struct ScreenLayout
{
    static constexpr glm::vec2 IdealScreenSize{1334.f, 750.f};
    static constexpr glm::vec2 MaxScreenSize{1624.f, 750.f};
    // The game is portrait: a window wider than 9:16 shows it in a centred
    // 9:16 column with bars beside it (see Engine::GameArea).
    static constexpr float WidestGameAspect = 9.f / 16.f;

    static constexpr float IdealAspectRate() { return IdealScreenSize.x / IdealScreenSize.y; }
    static constexpr float MaxAspectRate() { return MaxScreenSize.x / MaxScreenSize.y + 0.001f; }

    ScreenLayout() = delete;
};

} // namespace Quorl
