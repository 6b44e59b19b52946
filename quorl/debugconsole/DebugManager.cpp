/*
 * Awake runs Initialize, which resolves the three settings references and hands getter and setter
 * pairs to Bind. Bind seeds the shared DebugConsoleOptions object from a record, then subscribes
 * to that option for as long as the component lives.
 */
#include "quorl/debugconsole/DebugManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/rx/FrameSources.h"
#include "qn/config/BasicConfig.h"
#include "quorl/debugconsole/DebugConsoleOptions.h"
#include "quorl/play/input/InputSettings.h"
#include "quorl/play/player/PlayerBallSettings.h"
#include "quorl/play/stage/StageSettings.h"

namespace Quorl
{
namespace
{
// Copies the record's value into the option, then mirrors the option into the record.
template <class Record>
void Bind(Engine::Component* owner, Record* record, float (DebugConsoleOptions::*getOption)() const,
          void (DebugConsoleOptions::*setOption)(float), float (Record::*getField)() const,
          void (Record::*setField)(float))
{
    // The polling lambda keeps this reference, so the object behind Current() must stay in place
    // while the subscription lives.
    DebugConsoleOptions& options = DebugConsoleOptions::Current();
    (options.*setOption)((record->*getField)());
    // Observing starts only after the option holds the record's value; the other way round, an old
    // option value could overwrite the setting. The record is captured as a plain pointer and must
    // outlive the owner's subscription.
    Engine::Rx::ObserveEveryValueChanged(owner, [&options, getOption] { return (options.*getOption)(); })
        .Subscribe([record, setField](float value) { (record->*setField)(value); })
        .AddTo(owner);
}
} // namespace

void DebugManager::Register()
{
    Engine::ComponentRegistry::Register<DebugManager>("DebugManager");
}

void DebugManager::Visit(Engine::FieldVisitor& v)
{
    Game::ContentField(v, "stageSettings", stageSettings);
    Game::ContentField(v, "playerBallSettings", playerBallSettings);
    Game::ContentField(v, "inputSettings", inputSettings);
}

void DebugManager::Initialize()
{
    const QN::BasicConfig* config = QN::BasicConfig::Instance();
    // A missing configuration counts as debug mode off.
    if (config == nullptr || !config->IsDebugMode())
        return;
    Game::PlayerBallSettings* ball = playerBallSettings.Get();
    Game::StageSettings* stage = stageSettings.Get();
    Game::Input::InputSettings* input = inputSettings.Get();
    // All three records are checked before the first Bind, so either all five values are bound or
    // none is.
    if (ball == nullptr || stage == nullptr || input == nullptr)
    {
        Engine::Log::Error("DebugManager on \"{}\": a settings record is not set or does not load; the debug "
                           "console's tuning values stay unbound",
                           GetGameObject()->Name());
        return;
    }
    using O = DebugConsoleOptions;
    // Option and record names differ: setting ShotPower to 12 ends in SetAddPower(12) at the next
    // sample.
    Bind(this, ball, &O::ShotPower, &O::SetShotPower, &Game::PlayerBallSettings::AddPower,
         &Game::PlayerBallSettings::SetAddPower);
    Bind(this, ball, &O::VelocityMax, &O::SetVelocityMax, &Game::PlayerBallSettings::VelocityMax,
         &Game::PlayerBallSettings::SetVelocityMax);
    Bind(this, stage, &O::GravityRadius, &O::SetGravityRadius, &Game::StageSettings::GravityRadius,
         &Game::StageSettings::SetGravityRadius);
    Bind(this, stage, &O::GravityPower, &O::SetGravityPower, &Game::StageSettings::GravityForce,
         &Game::StageSettings::SetGravityForce);
    Bind(this, input, &O::MaxDragAmount, &O::SetMaxDragAmount, &Game::Input::InputSettings::MaxAmountDistance,
         &Game::Input::InputSettings::SetMaxAmountDistance);
}

} // namespace Quorl
