/*
 * Runs a pool of particles on the CPU: each step ages and moves the live ones, then spawns new
 * ones from timed bursts and a steady rate. Update passes the frame time to Simulate, which calls
 * Emit, and the renderer reads the resulting vector through Particles(). The clock, the emission
 * debt and the burst cursor belong together, and Play resets them as one. Bursts has to be sorted
 * by Time, as Awake does, since the cursor stops at the first burst still ahead.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ComponentList.h"

namespace Engine
{

void ParticleBurst::Visit(FieldVisitor& v)
{
    v.Field("time", Time);
    v.Field("count", Count);
}

void ParticleSystem::Play()
{
    // A call while already emitting leaves the clock alone, so no burst is replayed. The generator
    // is not reseeded here: a later Play carries on the random sequence.
    if (!emitting)
    {
        time = 0.f;
        emitDebt = 0.f;
        nextBurst = 0;
    }
    emitting = true;
    particles.reserve(static_cast<std::size_t>(std::max(0, MaxParticles)));
}

void ParticleSystem::Stop(bool clear)
{
    emitting = false;
    if (clear)
        Clear();
}

void ParticleSystem::Restart()
{
    // Stop comes first because Play resets the clock only when emitting is false.
    Stop(true);
    random.seed(Seed);
    Play();
}

void ParticleSystem::Clear()
{
    particles.clear();
}

bool ParticleSystem::IsPlaying() const
{
    return emitting || !particles.empty();
}

void ParticleSystem::Emit(int count)
{
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    Transform* t = GetTransform();
    glm::vec3 origin = t ? t->Position() : glm::vec3(0.f);
    glm::quat rotation = t ? t->Rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
    // The angle runs from the axis to the rim: 25 gives cosTheta from 0.906 to 1, while 180 gives
    // -1 to 1, the whole sphere.
    float cone = glm::radians(std::clamp(ConeAngle, 0.f, 180.f));
    for (int i = 0; i < count && static_cast<int>(particles.size()) < MaxParticles; ++i)
    {
        // A direction within the cone around +y: uniform over the cap.
        float cosTheta = 1.f - unit(random) * (1.f - std::cos(cone));
        float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
        float phi = unit(random) * 2.f * glm::pi<float>();
        glm::vec3 dir{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        dir = rotation * dir;
        Particle p;
        p.Position = origin + dir * (ShapeRadius * unit(random));
        p.Velocity = dir * StartSpeed * (0.6f + 0.4f * unit(random));
        // With 4 colours a draw of 0.8 gives 3.2, so index 3; the min guards against a product
        // that rounds up to 4.
        p.Color = Palette.empty()
                      ? StartColor
                      : Palette.at(std::min(
                            Palette.size() - 1,
                            static_cast<std::size_t>(unit(random) * static_cast<float>(Palette.size()))));
        p.Size = StartSize * (0.7f + 0.6f * unit(random));
        // The floor keeps Age / Lifetime finite in the renderer, even for a StartLifetime of 0.
        p.Lifetime = std::max(0.01f, StartLifetime * (0.8f + 0.4f * unit(random)));
        if (Paper)
        {
            // A uniform z with a uniform azimuth spreads the axes evenly over the sphere. r gives
            // the axis unit length, which the angle-axis rotation in DrawCamera needs.
            const float az = unit(random) * 2.f * glm::pi<float>(), z = unit(random) * 2.f - 1.f;
            const float r = std::sqrt(std::max(0.f, 1.f - z * z));
            p.Axis = {r * std::cos(az), z, r * std::sin(az)};
            p.Angle = unit(random) * 2.f * glm::pi<float>();
            p.Spin = PaperSpin * (0.4f + 0.6f * unit(random)) * (unit(random) < 0.5f ? -1.f : 1.f);
        }
        particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt)
{
    if (dt <= 0.f)
        return;
    const glm::vec3 gravity{0.f, -9.81f * GravityModifier, 0.f};
    // Exponential decay does not depend on the step size: Drag 2 keeps 0.819 over 0.1 s, the same
    // as two steps of 0.05 s.
    const float keep = Drag > 0.f ? std::exp(-Drag * dt) : 1.f;
    // One pass: age, drop the expired (keeping the order of the rest), move.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        p.Age += dt;
        if (p.Age >= p.Lifetime)
            continue;
        p.Velocity = (p.Velocity + gravity * dt) * keep;
        p.Position += p.Velocity * dt;
        p.Angle += p.Spin * dt;
        if (kept != i)
            particles[kept] = p;
        ++kept;
    }
    particles.resize(kept);
    if (!emitting)
        return;
    float previous = time;
    time += dt;
    while (nextBurst < Bursts.size() && Bursts[nextBurst].Time <= time)
    {
        if (Bursts[nextBurst].Time >= previous || previous == 0.f)
            Emit(Bursts[nextBurst].Count);
        ++nextBurst;
    }
    if (RateOverTime > 0.f)
    {
        // The fraction is carried over: at 10 per second and steps of 0.04 s the debt goes 0.4,
        // 0.8, 1.2, so the third step emits one and keeps 0.2.
        emitDebt += RateOverTime * dt;
        int n = static_cast<int>(emitDebt);
        emitDebt -= static_cast<float>(n);
        Emit(n);
    }
    // Checked after emission, so the step that reaches Duration still emits. Without Loop the live
    // particles then age out.
    if (time >= Duration)
    {
        if (Loop)
        {
            time = std::fmod(time, std::max(Duration, 1e-3f));
            nextBurst = 0;
            while (nextBurst < Bursts.size() && Bursts[nextBurst].Time < time)
                ++nextBurst;
        }
        else
            emitting = false;
    }
}

void ParticleSystem::Visit(FieldVisitor& v)
{
    v.Field("duration", Duration);
    v.Field("loop", Loop);
    v.Field("playOnAwake", PlayOnAwake);
    v.Field("startLifetime", StartLifetime);
    v.Field("startSpeed", StartSpeed);
    v.Field("startSize", StartSize);
    v.Field("startColor", StartColor);
    v.Field("endColor", EndColor);
    v.Field("palette", Palette);
    v.Field("gravityModifier", GravityModifier);
    v.Field("rateOverTime", RateOverTime);
    v.Field("bursts", Bursts);
    v.Field("shapeRadius", ShapeRadius);
    v.Field("coneAngle", ConeAngle);
    v.Field("maxParticles", MaxParticles);
    v.Field("additive", Additive);
    v.Field("paper", Paper);
    v.Field("paperAspect", PaperAspect);
    v.Field("paperSpin", PaperSpin);
    v.Field("drag", Drag);
    // The visitor sees the same bits as a signed int, so a seed of 4294967295 appears as -1.
    v.Field("seed", reinterpret_cast<int&>(Seed));
}

void ParticleSystem::Awake()
{
    random.seed(Seed);
    std::sort(Bursts.begin(), Bursts.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
    if (PlayOnAwake)
        Play();
}

void ParticleSystem::OnEnable()
{
    ComponentList<ParticleSystem>::Add(this);
}

void ParticleSystem::OnDisable()
{
    ComponentList<ParticleSystem>::Remove(this);
}

void ParticleSystem::Update()
{
    Simulate(Time::DeltaTime());
}

} // namespace Engine
