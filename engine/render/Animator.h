#pragma once
// A small animator: named states, each a curve of the transform's local
// scale over time (relative to the scale when the state starts). Play
// restarts a state from its first frame, which is what a merge "pop" needs.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Engine
{

struct ScaleKey
{
    float Time = 0.f;
    glm::vec3 Scale{1.f}; // multiplies the base scale
    void Visit(FieldVisitor& v);
};

struct AnimatorState
{
    std::string Name;
    std::vector<ScaleKey> Keys; // ascending time
    bool Loop = false;
    float Speed = 1.f;
    float Length() const { return Keys.empty() ? 0.f : Keys.back().Time; }
    glm::vec3 Evaluate(float time) const; // smooth between keys
    void Visit(FieldVisitor& v);

    // 1 → peak → 1 over `duration`: a bounce.
    static AnimatorState ScalePop(std::string name, float duration = 0.25f, float peak = 1.3f);
};

class Animator : public Component
{
public:
    std::vector<AnimatorState> States;
    std::string DefaultState; // played on start when set
    // Advance on the fixed step instead of every frame: for an animated
    // scale that carries a collider, so that physics sees the same sizes at
    // any frame rate.
    bool FixedStep = false;

    // Restarts the named state from its first frame; false (logged) when unknown.
    bool Play(const std::string& stateName);
    void Stop(); // back to the base scale
    bool IsPlaying() const { return current != nullptr; }
    bool IsInState(const std::string& stateName) const { return current && current->Name == stateName; }
    float StateTime() const { return time; }

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Animator"; }

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Apply(float t);
    void Advance(float seconds);
    const AnimatorState* current = nullptr;
    float time = 0.f;
    glm::vec3 baseScale{1.f};
};

} // namespace Engine
