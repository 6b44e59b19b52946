/*
 * Defines the components and records that the asset tests fill from JSON. Each Visit passes its
 * members to a FieldVisitor by name, and those names are the keys a file may use; members that are
 * not given keep the defaults set here. The ball has a field for each kind of value: plain,
 * nested, object or component reference, list and asset.
 */
#pragma once
// Components of the prefab fixtures under tests/data/assets.
#include "engine/assets/AssetReference.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <string>
#include <vector>

namespace AssetsTest
{

struct TestSettings
{
    float speed = 1.f;
    std::string title;
    std::vector<int> levels;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("speed", speed);
        v.Field("title", title);
        v.Field("levels", levels);
    }
};

// Has no fields; it serves as a target for references and as a component of the wrong type.
class TestMarker : public Engine::Component
{
};

class TestHole : public Engine::Component
{
public:
    float radius = 1.f;
    void Visit(Engine::FieldVisitor& v) override { v.Field("radius", radius); }
};

struct BallStats
{
    int bounces = 0;
    // The default is not zero, so a test can tell a kept default from a cleared value.
    float drag = 0.5f;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("bounces", bounces);
        v.Field("drag", drag);
    }
};

class TestBall : public Engine::Component
{
public:
    float mass = 1.f;
    int number = 2;
    std::string label;
    glm::vec3 velocity{0.f};
    BallStats stats;
    // The pointers here and below do not own their targets, which belong to the scene.
    Engine::GameObject* hole = nullptr;
    TestHole* holeComponent = nullptr;
    Engine::Transform* anchor = nullptr;
    std::vector<Engine::Transform*> waypoints;
    Engine::AssetReference<TestSettings> settings;
    Engine::Component* anyComponent = nullptr;

    // What Awake saw: references are set before any Awake runs.
    bool awakeSawHole = false;
    // Shared by all balls and not reset here, so a test that counts must zero it first.
    static inline int awakeCount = 0;

    void Visit(Engine::FieldVisitor& v) override
    {
        v.Field("mass", mass);
        v.Field("number", number);
        v.Field("label", label);
        v.Field("velocity", velocity);
        v.Field("stats", stats);
        v.Field("hole", hole);
        v.Field("holeComponent", holeComponent);
        v.Field("anchor", anchor);
        v.Field("waypoints", waypoints);
        // An asset is given by resource name and loaded, so it goes through AssetField instead of
        // a plain Field call.
        Engine::AssetField(v, "settings", settings);
        v.Field("anyComponent", anyComponent);
    }

protected:
    void Awake() override
    {
        ++awakeCount;
        // Recorded now because a later check of the pointers could not tell whether they were set
        // before or after Awake.
        awakeSawHole = hole != nullptr && holeComponent != nullptr;
    }
};

void RegisterTestComponents();

} // namespace AssetsTest
