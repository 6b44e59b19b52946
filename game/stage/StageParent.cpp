/*
 * Paints a stage's renderers with one colour set. On Awake the content list is loaded, the set at
 * colorIndex is looked up, and its four materials go to the matching renderer lists. A failure in
 * either lookup is kept in colorError and also thrown, so the reason can still be read after the
 * exception has been handled.
 */
#include "game/stage/StageParent.h"

#include <stdexcept>

#include "engine/core/FieldVisitor.h"
#include "engine/render/MeshRenderer.h"

namespace Quorl::Game::Stage
{

void StageParent::Awake()
{
    std::string error;
    const GroundColorDataList* list = groundColorDataList.Get(error);
    if (!list)
    {
        colorError = "StageParent: colour sets '" + groundColorDataList.Name + "': " + error;
        throw std::runtime_error(colorError);
    }
    try
    {
        // The reference points into the list, which groundColorDataList keeps alive while the
        // materials are assigned.
        const GroundColorData& data = list->GetColorData(colorIndex);
        SetMaterial(data.StripeMaterial(), data.SimpleMaterial(), data.HoleMaterial(), data.ConeMaterial());
        // Cleared only after the materials are set, so an empty text means the last run succeeded.
        colorError.clear();
    }
    catch (const std::out_of_range& e)
    {
        colorError = e.what();
        throw;
    }
}

void StageParent::SetMaterial(const GroundColorData::MaterialPtr& stripe,
                              const GroundColorData::MaterialPtr& simple,
                              const GroundColorData::MaterialPtr& hole,
                              const GroundColorData::MaterialPtr& cone)
{
    // The table holds addresses of the members and parameters, so nothing is copied, and it is
    // valid only during this call. Null renderers in a list are skipped.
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
}

void StageParent::Visit(Engine::FieldVisitor& v)
{
    // ContentField rather than Field, so that a checking visitor also tries to load the named
    // list.
    ContentField(v, "groundColorDataList", groundColorDataList);
    v.Field("stripeRendererList", stripeRendererList);
    v.Field("simpleRendererList", simpleRendererList);
    v.Field("holeRendererList", holeRendererList);
    v.Field("coneRendererList", coneRendererList);
    v.Field("colorIndex", colorIndex);
}

} // namespace Quorl::Game::Stage
