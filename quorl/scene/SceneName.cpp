/*
 * Converts between scene values and their engine names by scanning one table, so both directions
 * agree.
 */
#include "quorl/scene/SceneName.h"

#include <array>
#include <utility>

namespace Quorl::Common::SceneManage
{
namespace
{
// A new SceneName value needs a row here and a larger array size; without its row ToString gives
// an empty text.
constexpr std::array<std::pair<SceneName, std::string_view>, 4> Names{{
    {SceneName::Boot, "Boot"},
    {SceneName::MainGame, "MainGame"},
    {SceneName::MainGameUi, "MainGameUi"},
    {SceneName::SampleScene, "SampleScene"},
}};
} // namespace

std::string_view ToString(SceneName name)
{
    for (const auto& [value, text] : Names)
        if (value == name)
            return text;
    return {};
}

std::optional<SceneName> ParseSceneName(std::string_view text)
{
    for (const auto& [value, name] : Names)
        if (name == text)
            return value;
    return std::nullopt;
}

} // namespace Quorl::Common::SceneManage
