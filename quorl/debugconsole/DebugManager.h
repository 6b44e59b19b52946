#pragma once
// Binds the debug console's five tuning values to the game's settings
// records in both directions: when created it copies each record field into
// its option, then writes every change of an option back into the record
// (checked once per frame) until the component goes. Only with debug mode on.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "quorl/play/content/StageContent.h"

namespace Quorl::Game
{
class StageSettings;
class PlayerBallSettings;
namespace Input
{
class InputSettings;
}
} // namespace Quorl::Game

namespace Quorl
{

class DebugManager : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::DebugManager";

    Game::ContentReference<Game::StageSettings> stageSettings;
    Game::ContentReference<Game::PlayerBallSettings> playerBallSettings;
    Game::ContentReference<Game::Input::InputSettings> inputSettings;

    // Its type name for scene files (the MainGame scene holds one).
    static void Register();

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "DebugManager"; }

protected:
    void Awake() override { Initialize(); }

private:
    void Initialize();
};

} // namespace Quorl
