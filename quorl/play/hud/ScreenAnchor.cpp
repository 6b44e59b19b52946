#include "quorl/play/hud/ScreenAnchor.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Quorl::Game::UI
{

void ScreenAnchor::Follow()
{
    auto* rect = GetGameObject()->GetComponent<Engine::UI::RectTransform>();
    auto* canvas = GetGameObject()->GetComponentInParent<Engine::UI::Canvas>();
    Engine::Camera* camera = Engine::Camera::Main();
    if (!target || !rect || !canvas || !camera || canvas->ScaleFactor() <= 0.f)
        return;
    const glm::vec3 screen = camera->WorldToScreenPoint(target->Position() + worldOffset);
    if (screen.z <= 0.f)
        return; // behind the camera
    rect->SetAnchorMin({0.f, 0.f});
    rect->SetAnchorMax({0.f, 0.f});
    rect->SetAnchoredPosition(glm::vec2(screen) / canvas->ScaleFactor() + offset);
}

void ScreenAnchor::Visit(Engine::FieldVisitor& v)
{
    v.Field("target", target);
    v.Field("offset", offset);
    v.Field("worldOffset", worldOffset);
}

} // namespace Quorl::Game::UI
