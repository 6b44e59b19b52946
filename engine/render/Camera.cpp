/*
 * Turns a camera's transform and lens settings into matrices and converts points between the world
 * and the screen. PixelRect gives the viewport in whole pixels; the aspect follows from it, and
 * the conversions use the same rectangle with the view-projection matrix, so both directions
 * agree. Enabled cameras keep themselves in a shared list, from which Main picks.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameArea.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ComponentList.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine
{

Camera* Camera::Main()
{
    Camera* first = nullptr;
    for (Camera* c : ComponentList<Camera>::All())
    {
        // A tagged camera wins wherever it stands in the list; without one the first entry is
        // used, and null comes back when no camera is enabled.
        if (c->Tag() == "MainCamera")
            return c;
        if (!first)
            first = c;
    }
    return first;
}

glm::ivec4 Camera::PixelRect() const
{
    // In the game area's pixels (see GameArea): the frame's viewport adds its offset.
    const glm::ivec2 area = GameArea::Size();
    float w = static_cast<float>(area.x), h = static_cast<float>(area.y);
    int x = static_cast<int>(std::lround(ViewportRect.x * w));
    int y = static_cast<int>(std::lround(ViewportRect.y * h));
    // At least one pixel each way, so Aspect and ScreenPointToRay never divide by zero.
    int pw = std::max(1, static_cast<int>(std::lround(ViewportRect.z * w)));
    int ph = std::max(1, static_cast<int>(std::lround(ViewportRect.w * h)));
    return {x, y, pw, ph};
}

float Camera::Aspect() const
{
    auto r = PixelRect();
    return static_cast<float>(r.z) / static_cast<float>(r.w);
}

glm::mat4 Camera::ViewMatrix() const
{
    // Camera space looks down +z; GL looks down -z: mirror z.
    // Without scale, so a scaled camera object does not distort the view.
    glm::vec3 pos = GetTransform()->Position();
    glm::mat4 rigid = glm::translate(glm::mat4(1.f), pos) * glm::mat4_cast(GetTransform()->Rotation());
    // The inverse takes world points into camera space and the mirror comes after it: a point 5
    // units ahead ends at z = -5.
    return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(rigid);
}

glm::mat4 Camera::ProjectionMatrix() const
{
    float aspect = Aspect();
    if (Orthographic)
        return glm::ortho(-OrthographicSize * aspect, OrthographicSize * aspect, -OrthographicSize,
                          OrthographicSize, NearClipPlane, FarClipPlane);
    return glm::perspective(glm::radians(FieldOfView), aspect, NearClipPlane, FarClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const
{
    glm::vec4 clip = ViewProjectionMatrix() * glm::vec4(world, 1.f);
    auto r = PixelRect();
    // In perspective w is the distance ahead, so a point level with the camera has no place on the
    // screen: it gets pixel 0, 0 and its depth.
    if (std::abs(clip.w) < 1e-6f)
        return {0.f, 0.f, GetTransform()->InverseTransformPoint(world).z};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 onto the rectangle: 0.5 in a viewport 800 pixels wide from 0 is pixel 600. Points
    // behind the camera get pixels too; their z is negative.
    return {static_cast<float>(r.x) + (ndc.x + 1.f) * 0.5f * static_cast<float>(r.z),
            static_cast<float>(r.y) + (ndc.y + 1.f) * 0.5f * static_cast<float>(r.w),
            glm::dot(world - GetTransform()->Position(), GetTransform()->Forward())};
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const
{
    auto r = PixelRect();
    glm::vec2 ndc{(screen.x - static_cast<float>(r.x)) / static_cast<float>(r.z) * 2.f - 1.f,
                  (screen.y - static_cast<float>(r.y)) / static_cast<float>(r.w) * 2.f - 1.f};
    glm::mat4 inv = glm::inverse(ViewProjectionMatrix());
    // The same pixel on the near plane (-1) and the far plane (1); the ray starts on the near
    // plane, not at the camera.
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 farP = inv * glm::vec4(ndc, 1.f, 1.f);
    glm::vec3 a = glm::vec3(nearP) / nearP.w, b = glm::vec3(farP) / farP.w;
    return {a, glm::normalize(b - a)};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const
{
    Ray ray = ScreenPointToRay(glm::vec2(screen));
    // Depth is measured along the camera's forward axis.
    float along = glm::dot(ray.Direction, GetTransform()->Forward());
    // A perspective ray passes through the camera, so depth counts from there. An orthographic one
    // starts on the near plane, whose depth is taken off: depth 5 with near 0.3 leaves 4.7 to
    // travel.
    glm::vec3 origin = Orthographic ? ray.Origin : GetTransform()->Position();
    float start =
        Orthographic ? glm::dot(ray.Origin - GetTransform()->Position(), GetTransform()->Forward()) : 0.f;
    if (std::abs(along) < 1e-6f)
        return origin;
    // Dividing by the cosine turns depth into distance along the slanted ray: depth 4 at 0.8 is 5
    // units.
    return origin + ray.Direction * ((screen.z - start) / along);
}

void Camera::Visit(FieldVisitor& v)
{
    v.Field("fieldOfView", FieldOfView);
    v.Field("nearClipPlane", NearClipPlane);
    v.Field("farClipPlane", FarClipPlane);
    v.Field("orthographic", Orthographic);
    v.Field("orthographicSize", OrthographicSize);
    v.Field("clearFlags", ClearFlags);
    v.Field("backgroundColor", BackgroundColor);
    v.Field("depth", Depth);
    v.Field("rect", ViewportRect);
}

void Camera::OnEnable()
{
    ComponentList<Camera>::Add(this);
}

void Camera::OnDisable()
{
    ComponentList<Camera>::Remove(this);
}

} // namespace Engine
