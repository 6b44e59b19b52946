/*
 * Keeps the component in ComponentList<BlobShadow> from OnEnable until OnDisable, and passes its
 * four settings to a field visitor under fixed key names.
 */
#include "engine/render/BlobShadow.h"

#include "engine/core/FieldVisitor.h"
#include "engine/render/ComponentList.h"

namespace Engine
{

void BlobShadow::Visit(FieldVisitor& v)
{
    v.Field("size", Size);
    v.Field("opacity", Opacity);
    v.Field("groundHeight", GroundHeight);
    v.Field("fadeHeight", FadeHeight);
}

void BlobShadow::OnEnable()
{
    ComponentList<BlobShadow>::Add(this);
}

void BlobShadow::OnDisable()
{
    ComponentList<BlobShadow>::Remove(this);
}

} // namespace Engine
