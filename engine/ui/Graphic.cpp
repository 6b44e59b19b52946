/*
 * Looks up the graphic's RectTransform and passes its colour and raycast flag to a visitor, but
 * not the tint.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI
{

RectTransform* Graphic::GetRectTransform() const
{
    return GetComponent<RectTransform>();
}

void Graphic::Visit(FieldVisitor& v)
{
    v.Field("color", Color);
    v.Field("raycastTarget", RaycastTarget);
}

} // namespace Engine::UI
