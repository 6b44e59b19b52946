#pragma once
// Course parts that move on their own, on a kinematic body that pushes the
// balls: a SlidingWall goes to and fro along `travel` (local units, from where it
// was placed), a Spinner turns about its up axis at `degreesPerSecond`.
// Both follow the number of fixed steps since they started, never the frame
// time, so every run of a shot meets them in the same places.
//
// Layout: the component beside a kinematic Rigidbody and its colliders.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace Quorl::Game::Stage
{

class Mover : public Engine::Component
{
public:
    // Fixed steps since the mover started.
    long Steps() const { return steps; }
    // Mirrors the motion for a stage mirrored left to right.
    virtual void Mirror() = 0;

protected:
    void Start() override;
    void FixedUpdate() override;
    // The local pose `seconds` after the start, from the placed pose.
    virtual void Pose(float seconds, glm::vec3 placedPosition, glm::quat placedRotation) = 0;

private:
    glm::vec3 placedPosition{0.f};
    glm::quat placedRotation{1.f, 0.f, 0.f, 0.f};
    long steps = 0;
    bool started = false;
};

class SlidingWall : public Mover
{
public:
    glm::vec3 Travel() const { return travel; }
    void Mirror() override { travel.x = -travel.x; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "SlidingWall"; }

protected:
    void Pose(float seconds, glm::vec3 placedPosition, glm::quat placedRotation) override;

private:
    glm::vec3 travel{1.f, 0.f, 0.f}; // the far end from the middle of the run
    float period = 3.f;              // seconds for there and back
    float phase = 0.f;               // share of a period at the start
};

class Spinner : public Mover
{
public:
    float DegreesPerSecond() const { return degreesPerSecond; }
    void Mirror() override { degreesPerSecond = -degreesPerSecond; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "Spinner"; }

protected:
    void Pose(float seconds, glm::vec3 placedPosition, glm::quat placedRotation) override;

private:
    float degreesPerSecond = 90.f;
};

} // namespace Quorl::Game::Stage
