#include "qn/util/ParticleComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace QN
{

void ParticleDestructor::Visit(Engine::FieldVisitor& v)
{
    v.Field("destructorTarget", destructorTarget);
}

void ParticleDestructor::Start()
{
    particle = GetComponent<Engine::ParticleSystem>();
    if (!particle)
        Engine::Log::Warning(
            "ParticleDestructor on \"{}\": no particle system on the object; it is destroyed now",
            GetGameObject()->Name());
}

void ParticleDestructor::Update()
{
    if (destroyed)
        return;
    Engine::ParticleSystem* system = particle.Get();
    if (system != nullptr && system->IsPlaying())
        return;
    destroyed = true;
    Engine::Destroy(destructorTarget != nullptr ? destructorTarget : GetGameObject());
}

void ParticleTimeUnscaler::Update()
{
    // The systems already advance by the scaled frame time on their own: only
    // the part the time scale held back is added, so at scale 1 nothing is,
    // and at scale 0 the whole unscaled frame time.
    const float delta = Engine::Time::UnscaledDeltaTime() - Engine::Time::DeltaTime();
    if (delta <= 0.f)
        return;
    for (auto* system : GetGameObject()->GetComponentsInChildren<Engine::ParticleSystem>())
        system->Simulate(delta);
}

void RegisterUtilComponents()
{
    Engine::ComponentRegistry::Register<ParticleDestructor>("ParticleDestructor");
    Engine::ComponentRegistry::Register<ParticleTimeUnscaler>("ParticleTimeUnscaler");
}

} // namespace QN
