/*
 * Builds a scene in code and registers it under SampleSceneName. Build makes a centre object with
 * three children, and the Orbiter on each child moves it every frame and logs its position at
 * intervals.
 */
#include "app/main/SampleScene.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace Quorl
{
namespace
{

// Moves its object on a circle around its parent and logs the position every
// `reportInterval` seconds.
class Orbiter : public Engine::Component
{
public:
    float Radius = 2.f;
    float DegreesPerSecond = 90.f;
    float ReportInterval = 1.f;

    void Visit(Engine::FieldVisitor& v) override
    {
        v.Field("radius", Radius);
        v.Field("degreesPerSecond", DegreesPerSecond);
        v.Field("reportInterval", ReportInterval);
    }

protected:
    void Start() override { Engine::Log::Info("{} starts orbiting at radius {}", Name(), Radius); }

    void Update() override
    {
        // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees per
        // second at 60 frames per second is 1.5 degrees a frame.
        angle += glm::radians(DegreesPerSecond) * Engine::Time::DeltaTime();
        // The position is local, so the circle lies flat around the parent. The report below uses
        // the world position, which includes the centre's height of 1.
        GetTransform()->SetLocalPosition({Radius * std::cos(angle), 0.f, Radius * std::sin(angle)});
        sinceReport += Engine::Time::DeltaTime();
        if (sinceReport >= ReportInterval)
        {
            // Subtracting keeps the remainder, so reports do not drift: 1.02 seconds leaves 0.02
            // for the next interval. At most one report is made a frame, so a long frame is caught
            // up over the following ones.
            sinceReport -= ReportInterval;
            glm::vec3 p = GetTransform()->Position();
            Engine::Log::Info("frame {} t={:.2f}s {} at ({:.2f}, {:.2f}, {:.2f})", Engine::Time::FrameCount(),
                              Engine::Time::TimeSinceStart(), Name(), p.x, p.y, p.z);
        }
    }

    void OnDestroy() override { Engine::Log::Info("{} stops", Name()); }

private:
    float angle = 0.f;
    float sinceReport = 0.f;
};

void Build(Engine::Scene& scene)
{
    Engine::GameObject* centre = Engine::GameObject::Create("Centre", &scene);
    centre->GetTransform()->SetPosition({0.f, 1.f, 0.f});
    const char* names[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i)
    {
        Engine::GameObject* ball = Engine::GameObject::Create(names[i], &scene);
        ball->GetTransform()->SetParent(centre->GetTransform(), false);
        auto* orbiter = ball->AddComponent<Orbiter>();
        // Replaces the default radius and speed. Red gets radius 1 at 45 degrees per second, Green
        // 2 at 90 and Blue 3 at 135, so Red needs 8 seconds for a turn and Green 4.
        orbiter->Radius = 1.f + static_cast<float>(i);
        orbiter->DegreesPerSecond = 45.f * static_cast<float>(i + 1);
    }
}

} // namespace

void RegisterSampleScene()
{
    Engine::ComponentRegistry::Register<Orbiter>("Orbiter");
    Engine::SceneManager::RegisterSceneBuilder(SampleSceneName, Build);
}

} // namespace Quorl
