#pragma once
// The course's zones, each a BallZone:
//   SurfacePatch - sand (damping > 0) slows a ball, ice (damping < 0) gives
//                  back part of what the green's drag takes;
//   Slope        - a tilt: a steady push down the zone's forward axis;
//   OneWayGate   - lets balls through along its forward axis and bounces
//                  back those moving the other way.
// All act on horizontal velocity only and on the fixed step.
#include "quorl/play/stage/BallZone.h"

namespace Quorl::Game::Stage
{

class SurfacePatch : public BallZone
{
public:
    // Share of horizontal speed lost per second (negative: gained, ice).
    float Damping() const { return damping; }
    void SetDamping(float value) { damping = value; }
    // Ice never speeds a ball past this (m/s), nor one that has nearly stopped.
    float MaxSpeed() const { return maxSpeed; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "SurfacePatch"; }

protected:
    void Act(Engine::Rigidbody& ball, float dt) override;

private:
    float damping = 2.f;
    float maxSpeed = 6.f;
};

class Slope : public BallZone
{
public:
    // Acceleration down the slope (m/s^2) along the zone's forward axis.
    float Push() const { return push; }
    void SetPush(float value) { push = value; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "Slope"; }

protected:
    void Act(Engine::Rigidbody& ball, float dt) override;

private:
    float push = 2.f;
};

class OneWayGate : public BallZone
{
public:
    // Share of the wrong-way speed kept as it bounces back (0 stops it).
    float Bounce() const { return bounce; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "OneWayGate"; }

protected:
    void Act(Engine::Rigidbody& ball, float dt) override;

private:
    float bounce = 0.5f;
};

} // namespace Quorl::Game::Stage
