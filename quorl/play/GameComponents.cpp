#include "quorl/play/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/camera/CameraController.h"
#include "game/flow/InGameManager.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerBall.h"
#include "game/player/PlayerBallController.h"
#include "game/player/PlayerInput.h"
#include "game/player/PlayerTrail.h"
#include "game/player/PowerGauge.h"
#include "game/stage/Bumper.h"
#include "game/stage/CourseZones.h"
#include "game/stage/Green.h"
#include "game/stage/Hole.h"
#include "game/stage/Mover.h"
#include "game/stage/StageBall.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageParent.h"
#include "game/ui/DragHint.h"
#include "game/ui/GameClearUI.h"
#include "game/ui/GameSprites.h"
#include "game/ui/MainGameUiScene.h"
#include "game/ui/ScreenAnchor.h"
#include "services/ads/BannerAreaCanvas.h"

namespace Quorl::Game
{

void RegisterComponents()
{
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<Input::InputManager>("InputManager");
    ComponentRegistry::Register<Player::PlayerBall>("PlayerBall");
    ComponentRegistry::Register<Player::PlayerBallController>("PlayerBallController");
    ComponentRegistry::Register<Player::PlayerInput>("PlayerInput");
    ComponentRegistry::Register<Player::PlayerTrail>("PlayerTrail");
    ComponentRegistry::Register<Player::PowerGauge>("PowerGauge");
    ComponentRegistry::Register<Stage::Green>("Green");
    ComponentRegistry::Register<Stage::Dent>("Dent");
    ComponentRegistry::Register<Stage::Hole>("Hole");
    ComponentRegistry::Register<Stage::StageBall>("StageBall");
    ComponentRegistry::Register<Stage::StageManager>("StageManager");
    ComponentRegistry::Register<Stage::StageParent>("StageParent");
    ComponentRegistry::Register<Stage::SurfacePatch>("SurfacePatch");
    ComponentRegistry::Register<Stage::Slope>("Slope");
    ComponentRegistry::Register<Stage::OneWayGate>("OneWayGate");
    ComponentRegistry::Register<Stage::Bumper>("Bumper");
    ComponentRegistry::Register<Stage::Slider>("Slider");
    ComponentRegistry::Register<Stage::Spinner>("Spinner");
    ComponentRegistry::Register<CameraController>("CameraController");
    ComponentRegistry::Register<InGameManager>("InGameManager");
    ComponentRegistry::Register<UI::GameClearUI>("GameClearUI");
    ComponentRegistry::Register<MainGameUiScene>("MainGameUiScene");
    ComponentRegistry::Register<UI::ScreenAnchor>("ScreenAnchor");
    ComponentRegistry::Register<UI::DragHint>("DragHint");
    // Not gameplay, but the MainGame scenes hold them: every loader of those
    // scenes needs them, not only the application.
    BannerAreaCanvas::Register();
    UI::RegisterGameSprites();
}

} // namespace Quorl::Game
