#pragma once
// A camera: perspective or orthographic projection of the scene from its
// transform (looking along +z), clearing to a colour or keeping what lies
// below it. Cameras draw in ascending Depth.
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Engine
{

enum class CameraClearFlags
{
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

struct Ray
{
    glm::vec3 Origin{0.f};
    glm::vec3 Direction{0.f, 0.f, 1.f};
};

class Camera : public Component
{
public:
    float FieldOfView = 60.f; // vertical, degrees
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000.f;
    bool Orthographic = false;
    float OrthographicSize = 5.f; // half the view height
    CameraClearFlags ClearFlags = CameraClearFlags::SolidColor;
    glm::vec4 BackgroundColor{0.19f, 0.30f, 0.47f, 1.f};
    float Depth = 0.f;
    glm::vec4 ViewportRect{0.f, 0.f, 1.f, 1.f}; // x, y, width, height in 0..1 of the game's area

    // The main camera: the first enabled one tagged "MainCamera", else the first enabled one.
    static Camera* Main();

    float Aspect() const; // of its viewport on the current screen
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }
    // Screen pixels (origin bottom left) and depth in world units from the camera.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;
    glm::ivec4 PixelRect() const;

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Camera"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
