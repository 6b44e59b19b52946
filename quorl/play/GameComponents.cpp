/*
 * Ties the component names found in saved scenes and stages to the C++ types behind them. One
 * function makes a flat run of registry calls, then hands over to two further registration
 * functions for the banner canvas and the game sprites. It keeps no state of its own; the registry
 * holds the result. It has to run before the first load of a scene or stage that names one of
 * these types, since the name must be known by then.
 */
#include "quorl/play/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "quorl/play/camera/CameraController.h"
#include "quorl/play/flow/InGameManager.h"
#include "quorl/play/hud/DragHint.h"
#include "quorl/play/hud/GameClearUI.h"
#include "quorl/play/hud/GameSprites.h"
#include "quorl/play/hud/MainGameUiScene.h"
#include "quorl/play/hud/ScreenAnchor.h"
#include "quorl/play/input/InputManager.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/player/PlayerInput.h"
#include "quorl/play/player/PlayerTrail.h"
#include "quorl/play/player/PowerGauge.h"
#include "quorl/play/stage/Bumper.h"
#include "quorl/play/stage/CourseZones.h"
#include "quorl/play/stage/Green.h"
#include "quorl/play/stage/Hole.h"
#include "quorl/play/stage/Mover.h"
#include "quorl/play/stage/StageBall.h"
#include "quorl/play/stage/StageManager.h"
#include "quorl/play/stage/StageParent.h"
#include "quorl/services/ads/BannerAreaCanvas.h"

namespace Quorl::Game
{

void RegisterComponents()
{
    using Engine::ComponentRegistry;
    // The string is the name the files use, and for CameraController, InGameManager and DragHint
    // it equals what their TypeName() returns. Changing a string here leaves existing files naming
    // a component that is no longer registered.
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
    ComponentRegistry::Register<Stage::SlidingWall>("SlidingWall");
    ComponentRegistry::Register<Stage::Spinner>("Spinner");
    ComponentRegistry::Register<CameraController>("CameraController");
    ComponentRegistry::Register<InGameManager>("InGameManager");
    ComponentRegistry::Register<UI::GameClearUI>("GameClearUI");
    // MainGameUiScene sits in the enclosing Quorl namespace, so lookup finds it here without a
    // qualifier.
    ComponentRegistry::Register<MainGameUiScene>("MainGameUiScene");
    ComponentRegistry::Register<UI::ScreenAnchor>("ScreenAnchor");
    ComponentRegistry::Register<UI::DragHint>("DragHint");
    // Not gameplay, but the MainGame scenes hold them: every loader of those
    // scenes needs them, not only the application.
    BannerAreaCanvas::Register();
    UI::RegisterGameSprites();
}

} // namespace Quorl::Game
