#pragma once
// The scene's directional light (its transform's forward is the direction
// the light travels) and the ambient light of the render settings.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Engine
{

class Light : public Component
{
public:
    glm::vec4 Color{1.f, 0.96f, 0.9f, 1.f};
    float Intensity = 1.f;

    // The first enabled light, nullptr when none.
    static Light* Main();

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Light"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

struct RenderSettings
{
    static glm::vec4 AmbientLight();
    static void SetAmbientLight(glm::vec4 color);
};

} // namespace Engine
