#pragma once
// Two helpers for particle effects: destroy an effect once it has finished,
// and keep an effect moving while the game's time is slowed or stopped.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"

namespace Engine
{
class GameObject;
class ParticleSystem;
} // namespace Engine

namespace QN
{

// Destroys `destructorTarget` (its own object when none is set) in the first
// frame in which the particle system on its object is not playing; once.
class ParticleDestructor : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::ParticleDestructor";

    Engine::GameObject* destructorTarget = nullptr;

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "ParticleDestructor"; }

protected:
    void Start() override;
    void Update() override;

private:
    Engine::WeakRef<Engine::ParticleSystem> particle;
    bool destroyed = false;
};

// While enabled, the particle systems on its object and below it move by the
// unscaled frame time every frame (without restarting them): they already
// advance by the scaled time themselves, and this adds what the time scale
// held back. A time scale above 1 is left as it is.
class ParticleTimeUnscaler : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::ParticleTimeUnscaler";
    const char* TypeName() const override { return "ParticleTimeUnscaler"; }

protected:
    void Update() override;
};

// Registers the framework utility components for prefabs.
void RegisterUtilComponents();

} // namespace QN
