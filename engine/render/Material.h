#pragma once
// How a mesh surface looks: base colour, optional texture, a two-colour
// stripe pattern in world space (mowed grass), transparency and gloss.
// Shared between renderers like an asset; MeshRenderer::GetMaterial gives a
// renderer its own copy.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/render/Texture2D.h"

namespace Engine
{

class Material
{
public:
    std::string Name;
    glm::vec4 Color{1.f};
    std::shared_ptr<Texture2D> MainTexture;
    std::string MainTextureName; // resolved through Texture2D::Find when MainTexture is empty
    glm::vec2 MainTextureScale{1.f};
    bool Stripes = false;
    glm::vec4 StripeColor{1.f};
    float StripeWidth = 0.5f;
    glm::vec3 StripeAxis{0.f, 0.f, 1.f};
    bool Transparent = false; // blend by Color.a, drawn after opaque objects
    float Glossiness = 0.f;
    bool Unlit = false;

    static std::shared_ptr<Material> Create(glm::vec4 color, std::string name = {});

    void Visit(FieldVisitor& v)
    {
        v.Field("name", Name);
        v.Field("color", Color);
        v.Field("mainTexture", MainTextureName);
        v.Field("mainTextureScale", MainTextureScale);
        v.Field("stripes", Stripes);
        v.Field("stripeColor", StripeColor);
        v.Field("stripeWidth", StripeWidth);
        v.Field("stripeAxis", StripeAxis);
        v.Field("transparent", Transparent);
        v.Field("glossiness", Glossiness);
        v.Field("unlit", Unlit);
    }
};

} // namespace Engine
