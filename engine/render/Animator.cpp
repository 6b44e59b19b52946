/*
 * Plays named curves of scale keys on the object's transform. Play picks a state and rewinds it,
 * Advance moves the clock from Update or FixedUpdate, whichever FixedStep selects, and Apply
 * writes the base scale times the curve's value. The playing state is a pointer into States, so
 * that list must not change while a state plays.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine
{

void ScaleKey::Visit(FieldVisitor& v)
{
    v.Field("time", Time);
    v.Field("scale", Scale);
}

void AnimatorState::Visit(FieldVisitor& v)
{
    v.Field("name", Name);
    v.Field("keys", Keys);
    v.Field("loop", Loop);
    v.Field("speed", Speed);
}

glm::vec3 AnimatorState::Evaluate(float t) const
{
    if (Keys.empty())
        return glm::vec3(1.f);
    if (t <= Keys.front().Time)
        return Keys.front().Scale;
    for (std::size_t i = 1; i < Keys.size(); ++i)
        if (t <= Keys[i].Time)
        {
            const auto& a = Keys[i - 1];
            const auto& b = Keys[i];
            float span = b.Time - a.Time;
            float u = span > 0.f ? (t - a.Time) / span : 1.f;
            // The ends and the middle stay put while the rest bends: 0.25 becomes 0.0625 * 2.5 =
            // 0.156.
            u = u * u * (3.f - 2.f * u); // ease in and out
            return glm::mix(a.Scale, b.Scale, u);
        }
    return Keys.back().Scale;
}

AnimatorState AnimatorState::ScalePop(std::string name, float duration, float peak)
{
    AnimatorState s;
    s.Name = std::move(name);
    // Dips below 1 by 30% of the overshoot: a peak of 1.3 gives 0.91.
    float undershoot = 1.f - (peak - 1.f) * 0.3f;
    s.Keys = {{0.f, glm::vec3(1.f)},
              {duration * 0.35f, glm::vec3(peak)},
              {duration * 0.7f, glm::vec3(undershoot)},
              {duration, glm::vec3(1.f)}};
    return s;
}

bool Animator::Play(const std::string& stateName)
{
    for (const auto& s : States)
        if (s.Name == stateName)
        {
            // The base is read only when nothing plays: on a restart the transform holds an
            // animated scale, and taking that as the base would make the size drift.
            if (!current && GetTransform())
                baseScale = GetTransform()->LocalScale();
            current = &s;
            time = 0.f;
            Apply(0.f);
            return true;
        }
    Log::Error("Animator on '{}' has no state '{}'", GetGameObject() ? GetGameObject()->Name() : "?",
               stateName);
    return false;
}

void Animator::Stop()
{
    if (current && GetTransform())
        GetTransform()->SetLocalScale(baseScale);
    current = nullptr;
    time = 0.f;
}

void Animator::Apply(float t)
{
    if (current && GetTransform())
        GetTransform()->SetLocalScale(baseScale * current->Evaluate(t));
}

void Animator::Visit(FieldVisitor& v)
{
    current = nullptr; // the state list may be replaced
    v.Field("states", States);
    v.Field("defaultState", DefaultState);
    v.Field("fixedStep", FixedStep);
}

void Animator::Start()
{
    if (!DefaultState.empty() && !current)
        Play(DefaultState);
}

void Animator::Update()
{
    if (!FixedStep)
        Advance(Time::DeltaTime());
}

void Animator::FixedUpdate()
{
    if (FixedStep)
        Advance(Time::FixedDeltaTime());
}

void Animator::Advance(float seconds)
{
    if (!current)
        return;
    time += seconds * current->Speed;
    float length = current->Length();
    if (time >= length)
    {
        // A loop keeps the overrun: 0.27 s in a 0.25 s state goes on at 0.02. With a zero length
        // fmod would give NaN.
        if (current->Loop && length > 0.f)
            time = std::fmod(time, length);
        else
        {
            // Lands exactly on the last key, which a frame can overshoot, before the state is
            // dropped.
            Apply(length);
            current = nullptr;
            return;
        }
    }
    Apply(time);
}

} // namespace Engine
