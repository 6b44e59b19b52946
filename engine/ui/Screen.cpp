/*
 * Reads the size from GameArea on each call, so a resized window needs no update here. The only
 * state is an optional override rectangle: SetSafeAreaOverride stores it as given, and SafeArea
 * clamps it each time it is read, against the size of that moment. ParseSafeArea stores nothing;
 * its result takes effect once it is passed to SetSafeAreaOverride.
 */
#include "engine/ui/Screen.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/core/GameArea.h"

namespace Engine::UI
{
namespace
{
std::optional<Rect>& Override()
{
    static std::optional<Rect> area;
    return area;
}
} // namespace

int Screen::Width()
{
    return GameArea::Size().x;
}

int Screen::Height()
{
    return GameArea::Size().y;
}

float Screen::Dpi()
{
    return 96.f;
}

Rect Screen::SafeArea()
{
    Rect full{{0.f, 0.f}, {static_cast<float>(Width()), static_cast<float>(Height())}};
    if (!Override())
        return full;
    Rect r = *Override();
    // Max is clamped against the clamped Min, so the size can't turn negative: on a 540 wide area,
    // x from 600 to 700 becomes 540 to 540, an empty width.
    r.Min = glm::clamp(r.Min, full.Min, full.Max);
    r.Max = glm::clamp(r.Max, r.Min, full.Max);
    return r;
}

void Screen::SetSafeAreaOverride(std::optional<Rect> area)
{
    Override() = area;
}

std::optional<Rect> Screen::ParseSafeArea(std::string_view value, std::string* error)
{
    std::vector<float> numbers;
    std::size_t pos = 0;
    // With `<=` the loop also visits the empty part after a trailing comma, so "1,2,3,4," is
    // rejected.
    while (pos <= value.size())
    {
        std::size_t comma = value.find(',', pos);
        std::string_view part =
            value.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        float number = 0.f;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), number);
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size())
        {
            numbers.clear();
            break;
        }
        numbers.push_back(number);
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    if (numbers.size() != 4 || numbers[2] <= 0.f || numbers[3] <= 0.f)
    {
        if (error)
            *error = "safe area '" + std::string(value) +
                     "' must be X,Y,WIDTH,HEIGHT in pixels, e.g. 0,60,540,840";
        return std::nullopt;
    }
    // 0,60,540,840 becomes Min (0,60) and Max (540,900).
    return Rect{{numbers[0], numbers[1]}, {numbers[0] + numbers[2], numbers[1] + numbers[3]}};
}

} // namespace Engine::UI
