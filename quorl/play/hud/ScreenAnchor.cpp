/*
 * Projects the target's position plus worldOffset to the screen and places the object's own
 * rectangle there, leaving it where it last was when a needed object is missing or the point is
 * behind the camera.
 */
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
    Engine::UI::RectTransform* ownRect = rect.Get();
    if (!ownRect)
        rect = ownRect = GetGameObject()->GetComponent<Engine::UI::RectTransform>();
    Engine::UI::Canvas* ownCanvas = canvas.Get();
    // While no canvas is found, the search repeats on each call.
    if (!ownCanvas || canvasFoundAt != GetTransform()->ParentVersion())
    {
        canvas = ownCanvas = GetGameObject()->GetComponentInParent<Engine::UI::Canvas>();
        canvasFoundAt = GetTransform()->ParentVersion();
    }
    Engine::Camera* camera = Engine::Camera::Main();
    if (!target || !ownRect || !ownCanvas || !camera || ownCanvas->ScaleFactor() <= 0.f)
        return;
    const glm::vec3 screen = camera->WorldToScreenPoint(target->Position() + worldOffset);
    if (screen.z <= 0.f)
        return; // behind the camera
    ownRect->SetAnchorMin({0.f, 0.f});
    ownRect->SetAnchorMax({0.f, 0.f});
    // Pixels become canvas units before the offset is added: screen (300, 600) at scale 2 with
    // offset (0, 10) gives (150, 310).
    ownRect->SetAnchoredPosition(glm::vec2(screen) / ownCanvas->ScaleFactor() + offset);
}

void ScreenAnchor::Visit(Engine::FieldVisitor& v)
{
    v.Field("target", target);
    v.Field("offset", offset);
    v.Field("worldOffset", worldOffset);
}

} // namespace Quorl::Game::UI
