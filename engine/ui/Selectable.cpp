/*
 * Tracks the interactable and pressed flags of a widget and pushes the matching tint to its target
 * graphic. Each method that changes a flag calls ApplyTint afterwards; fields changed directly or
 * through Visit show only at the next such call.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI
{

void Selectable::SetInteractable(bool value)
{
    interactable = value;
    // Otherwise the widget would come back in its pressed colour when made interactable again.
    if (!interactable)
        pressed = false;
    ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData&)
{
    if (!interactable)
        return;
    pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&)
{
    pressed = false;
    ApplyTint();
}

void Selectable::ApplyTint()
{
    if (!TargetGraphic)
        return;
    // Disabled takes precedence over pressed.
    TargetGraphic->SetTint(!interactable ? DisabledColor : pressed ? PressedColor : NormalColor);
}

void Selectable::Visit(FieldVisitor& v)
{
    v.Field("interactable", interactable);
    v.Field("targetGraphic", TargetGraphic);
    v.Field("normalColor", NormalColor);
    v.Field("pressedColor", PressedColor);
    v.Field("disabledColor", DisabledColor);
}

void Selectable::Awake()
{
    if (!TargetGraphic)
        TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    ApplyTint();
}

void Selectable::OnDisable()
{
    pressed = false;
    ApplyTint();
}

} // namespace Engine::UI
