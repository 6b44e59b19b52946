#pragma once
// The game's scenes; the engine scene names equal the value names exactly.
#include <optional>
#include <string_view>

namespace Quorl::Common::SceneManage
{

enum class SceneName
{
    Boot = 0,
    MainGame = 1,
    MainGameUi = 2,
    SampleScene = 3,
};

// The engine scene name of a value; empty for a value outside the list.
std::string_view ToString(SceneName name);
// Exact, case-sensitive match of a value name; nullopt for any other text.
std::optional<SceneName> ParseSceneName(std::string_view text);

} // namespace Quorl::Common::SceneManage
