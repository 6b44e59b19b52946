#pragma once
// Small stage pieces for the physics tests, built from engine objects.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Simulation.h"

namespace Engine::PhysicsTest
{

// A 20×1×20 ground with its top at y = 0.
inline GameObject* Ground()
{
    GameObject* go = GameObject::Create("Ground");
    go->GetTransform()->SetPosition({0.f, -0.5f, 0.f});
    go->GetTransform()->SetLocalScale({20.f, 1.f, 20.f});
    go->AddComponent<BoxCollider>();
    return go;
}

inline GameObject* Ball(const std::string& name, glm::vec3 at, float radius = 0.5f)
{
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(at);
    go->AddComponent<Rigidbody>();
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    return go;
}

// Runs frames of one fixed step each until `steps` more physics steps ran.
inline void Steps(Testing::FrameRunner& runner, int steps)
{
    const std::int64_t target = Physics::StepCount() + steps;
    for (int guard = 0; Physics::StepCount() < target && guard < steps * 2 + 4; ++guard)
        runner.Step();
}

// Records trigger notifications seen by its object.
struct TriggerLog : Component
{
    struct Entry
    {
        bool Enter;
        Collider* Other;
        std::string OtherName;
        std::string OtherTag;
        std::int64_t Step;
    };
    std::vector<Entry> Entries;
    std::function<void(Collider&)> OnEnter;

    int Count(bool enter) const
    {
        int n = 0;
        for (const auto& e : Entries)
            n += e.Enter == enter;
        return n;
    }

protected:
    void OnTriggerEnter(Collider& other) override
    {
        Entries.push_back({true, &other, other.Name(), other.Tag(), Physics::StepCount()});
        if (OnEnter)
            OnEnter(other);
    }
    void OnTriggerExit(Collider& other) override
    {
        Entries.push_back({false, &other, other.Name(), other.Tag(), Physics::StepCount()});
    }
};

} // namespace Engine::PhysicsTest
