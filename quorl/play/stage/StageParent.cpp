/*
 * Looks up one colour set in a content list and puts its four materials on the renderers of the
 * four matching lists. The lookup leaves its failure text in colorError: ApplyColorSet returns
 * false to its caller, while Awake turns the same text into an exception. The shading of sunken
 * grass runs last, because it replaces the plain stripe material that the loop has just assigned.
 */
#include "quorl/play/stage/StageParent.h"

#include <stdexcept>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace Quorl::Game::Stage
{

void StageParent::Awake()
{
    if (!ApplyColorSet())
        throw std::runtime_error(colorError);
}

bool StageParent::ApplyColorSet()
{
    std::string error;
    const GroundColorDataList* list = groundColorDataList.Get(error);
    if (!list)
    {
        colorError = "StageParent: colour sets '" + groundColorDataList.Name + "': " + error;
        return false;
    }
    try
    {
        // The lookup comes before SetMaterial, so an index that throws out_of_range here leaves
        // the renderers with the materials they had.
        const GroundColorData& data = list->GetColorData(colorIndex);
        SetMaterial(data.StripeMaterial(), data.SimpleMaterial(), data.HoleMaterial(), data.ConeMaterial());
        colorError.clear();
        return true;
    }
    catch (const std::out_of_range& e)
    {
        colorError = e.what();
        return false;
    }
}

void StageParent::SetMaterial(const GroundColorData::MaterialPtr& stripe,
                              const GroundColorData::MaterialPtr& simple,
                              const GroundColorData::MaterialPtr& hole,
                              const GroundColorData::MaterialPtr& cone)
{
    // The pairs hold addresses of the member lists and of the arguments, so neither a list nor a
    // shared pointer is copied.
    const std::pair<const std::vector<Engine::MeshRenderer*>*, const GroundColorData::MaterialPtr*> lists[] =
        {
            {&stripeRendererList, &stripe},
            {&simpleRendererList, &simple},
            {&holeRendererList, &hole},
            {&coneRendererList, &cone},
        };
    for (const auto& [renderers, material] : lists)
        for (Engine::MeshRenderer* renderer : *renderers)
            if (renderer)
                renderer->SetSharedMaterial(*material);
    ShadeSunkenGrass(stripe);
}

void StageParent::ShadeSunkenGrass(const GroundColorData::MaterialPtr& stripe)
{
    if (!stripe)
        return;
    // Seen from above a pit's floor is the same green as the green around
    // it; in shade it reads as a hollow.
    GroundColorData::MaterialPtr sunken;
    for (Engine::MeshRenderer* renderer : stripeRendererList)
    {
        if (!renderer)
            continue;
        const Engine::Transform* t = renderer->GetTransform();
        // Centre plus half the height, which fits an upright mesh one unit high around its origin.
        // A centre at -0.3 with height 0.2 has its top at -0.2 and is shaded; a centre at -0.1
        // with the same height tops out at 0 and is skipped.
        const float top = t->Position().y + 0.5f * t->LossyScale().y;
        if (top > SunkenTopY)
            continue;
        if (!sunken)
        {
            // Made at the first sunken renderer and shared by the later ones. It is a copy because
            // darkening the set's own material would darken the stripes at surface level too.
            sunken = std::make_shared<Engine::Material>(*stripe);
            sunken->Color = glm::vec4(glm::vec3(stripe->Color) * SunkenShade, stripe->Color.a);
            sunken->StripeColor =
                glm::vec4(glm::vec3(stripe->StripeColor) * SunkenShade, stripe->StripeColor.a);
        }
        renderer->SetSharedMaterial(sunken);
    }
}

void StageParent::Visit(Engine::FieldVisitor& v)
{
    ContentField(v, "groundColorDataList", groundColorDataList);
    v.Field("stripeRendererList", stripeRendererList);
    v.Field("simpleRendererList", simpleRendererList);
    v.Field("holeRendererList", holeRendererList);
    v.Field("coneRendererList", coneRendererList);
    v.Field("colorIndex", colorIndex);
}

} // namespace Quorl::Game::Stage
