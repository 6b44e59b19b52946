#pragma once
// Particle effects (merge sparkles, clear confetti): camera-facing soft
// spots, or flat paper cards that tumble as they fall, emitted in bursts
// and/or continuously, moving under gravity and air drag and fading over
// their lifetime.
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Engine
{

struct ParticleBurst
{
    float Time = 0.f; // seconds after Play
    int Count = 10;
    void Visit(FieldVisitor& v);
};

struct Particle
{
    glm::vec3 Position{0.f};
    glm::vec3 Velocity{0.f};
    glm::vec4 Color{1.f};
    float Size = 0.1f;
    float Age = 0.f;
    float Lifetime = 1.f;
    // Paper cards: the card turns by Angle (radians) about Axis, Spin per second.
    glm::vec3 Axis{0.f, 0.f, 1.f};
    float Angle = 0.f;
    float Spin = 0.f;
};

class ParticleSystem : public Component
{
public:
    float Duration = 1.f;
    bool Loop = false;
    bool PlayOnAwake = false;
    float StartLifetime = 1.f;
    float StartSpeed = 3.f;
    float StartSize = 0.15f;
    glm::vec4 StartColor{1.f};
    glm::vec4 EndColor{1.f, 1.f, 1.f, 0.f};
    // Random start colours are picked from this list when it is not empty.
    std::vector<glm::vec4> Palette;
    float GravityModifier = 1.f;
    float RateOverTime = 0.f; // continuous emission, particles per second
    std::vector<ParticleBurst> Bursts;
    float ShapeRadius = 0.1f; // emitted from a sphere of this radius
    float ConeAngle = 25.f;   // around the transform's up; 180 = all directions
    int MaxParticles = 500;
    bool Additive = false;
    // Flat, hard-edged cards (width Size, height Size × PaperAspect) that
    // tumble about a random axis, instead of camera-facing soft spots.
    bool Paper = false;
    float PaperAspect = 0.6f;
    float PaperSpin = 9.f; // top spin speed, radians per second
    // Air drag: the speed falls by this fraction per second (0: none), so
    // light particles flutter down instead of dropping like stones.
    float Drag = 0.f;
    std::uint32_t Seed = 1;

    // Starts (or restarts from the beginning when it has ended or was stopped).
    void Play();
    // Stops emitting; live particles finish unless `clear`.
    void Stop(bool clear = false);
    // Stops, clears and plays from the first frame.
    void Restart();
    void Clear();
    void Emit(int count);
    // Emitting or with live particles.
    bool IsPlaying() const;
    bool IsEmitting() const { return emitting; }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    const std::vector<Particle>& Particles() const { return particles; }
    float PlaybackTime() const { return time; }

    // Advances the simulation (called every frame by Update).
    void Simulate(float deltaSeconds);

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "ParticleSystem"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<Particle> particles;
    std::minstd_rand random{1};
    float time = 0.f;
    float emitDebt = 0.f;
    std::size_t nextBurst = 0;
    bool emitting = false;
};

} // namespace Engine
