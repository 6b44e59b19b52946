/*
 * Keeps the enabled lights in a shared list, whose front entry serves as the main light, and holds
 * one ambient colour for the whole process.
 */
#include "engine/render/Light.h"

#include "engine/core/FieldVisitor.h"
#include "engine/render/ComponentList.h"

namespace Engine
{
namespace
{
glm::vec4& Ambient()
{
    // Initialised on the first call; later reads and writes reach this same object.
    static glm::vec4 ambient{0.42f, 0.45f, 0.5f, 1.f};
    return ambient;
}
} // namespace

Light* Light::Main()
{
    const auto& all = ComponentList<Light>::All();
    return all.empty() ? nullptr : all.front();
}

void Light::Visit(FieldVisitor& v)
{
    v.Field("color", Color);
    v.Field("intensity", Intensity);
}

void Light::OnEnable()
{
    ComponentList<Light>::Add(this);
}

void Light::OnDisable()
{
    ComponentList<Light>::Remove(this);
}

glm::vec4 RenderSettings::AmbientLight()
{
    return Ambient();
}

void RenderSettings::SetAmbientLight(glm::vec4 color)
{
    Ambient() = color;
}

} // namespace Engine
