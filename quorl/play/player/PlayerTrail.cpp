/*
 * Leaves copies of a prefab along the ball's path. Initialize subscribes to the ball's position,
 * and each observed change is measured against the last marked point; a large enough gap leads to
 * CreateTrail. That gets an inactive template from MarkTemplate and clones it under this
 * transform, so the marks are the trail's children while the template stays outside.
 */
#include "quorl/play/player/PlayerTrail.h"

#include "engine/assets/Prefab.h"
#include "engine/core/ActivationBatch.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/rx/FrameSources.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallSettings.h"

namespace Quorl::Game::Player
{

void PlayerTrail::Initialize(PlayerBall* playerBall, PlayerBallSettings* playerBallSettings)
{
    ballTransform = playerBall->GetTransform();
    settings = playerBallSettings;
    prePosition = ballTransform->Position();
    Engine::Rx::ObserveEveryValueChanged(this, [t = ballTransform] { return t->Position(); })
        .Subscribe(
            [this](glm::vec3 p)
            {
                const glm::vec3 d = p - prePosition;
                // Squared lengths are compared, so a TrailInterval of 0.25 means a mark every 0.5
                // units. Smaller moves add up, because prePosition changes only when a mark is
                // due.
                if (glm::dot(d, d) >= settings->TrailInterval())
                {
                    prePosition = p;
                    CreateTrail(p, settings);
                }
            })
        .AddTo(this);
}

void PlayerTrail::CreateTrail(glm::vec3 pos, PlayerBallSettings* playerBallSettings)
{
    Engine::Prefab* prefab = playerBallSettings->TrailSphereObjectPrefab().Get();
    if (!prefab)
        return; // logged by the load
    Engine::GameObject* source = MarkTemplate(*prefab);
    if (!source)
        return; // logged by the build
    Engine::GameObject* mark = nullptr;
    {
        // Awake/OnEnable run once, with the copy active under the trail.
        Engine::ActivationBatch batch;
        mark = Engine::Instantiate(*source, GetTransform());
        if (!mark)
            return;
        mark->SetName(source->Name());
        mark->SetActive(true);
    }
    mark->GetTransform()->SetPosition(pos);
}

Engine::GameObject* PlayerTrail::MarkTemplate(const Engine::Prefab& prefab)
{
    // The template is reused only while it is alive and came from the same prefab object; another
    // prefab's address forces a rebuild.
    if (Engine::GameObject* built = markTemplate.Get(); built && markTemplateSource == &prefab)
        return built;
    if (Engine::GameObject* old = markTemplate.Get())
        Engine::Destroy(old);
    markTemplate.Reset();
    // A failed build leaves markTemplate empty, so the next call tries again even though the
    // source is already recorded.
    markTemplateSource = &prefab;
    // Switched off inside the batch, so none of its components ever wakes.
    Engine::ActivationBatch batch;
    std::string error;
    Engine::GameObject* built = prefab.Instantiate(GetTransform(), error);
    if (!built)
    {
        Engine::Log::Write(Engine::Log::Level::Error, error);
        return nullptr;
    }
    built->SetActive(false);
    // A root of the trail's scene, keeping the placement a mark has under the trail.
    built->GetTransform()->SetParent(nullptr, false);
    markTemplate = built;
    return built;
}

void PlayerTrail::OnDestroy()
{
    // The template is a scene root, not a child of the trail, so it has to be destroyed
    // explicitly.
    if (Engine::GameObject* built = markTemplate.Get())
        Engine::Destroy(built);
}

std::size_t PlayerTrail::MarkCount() const
{
    return GetTransform()->ChildCount();
}

} // namespace Quorl::Game::Player
