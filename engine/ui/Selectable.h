#pragma once
// Base of interactive widgets: the interactable flag and the colour tint of
// the target graphic for normal, pressed and disabled states.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace Engine::UI
{

class Graphic;

class Selectable : public Component, public PointerHandler
{
public:
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);

    Graphic* TargetGraphic = nullptr; // defaults to a Graphic on the same object
    glm::vec4 NormalColor{1.f};
    glm::vec4 PressedColor{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsPressed() const { return pressed; }

    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;

    void Visit(FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void ApplyTint();

private:
    bool interactable = true;
    bool pressed = false;
};

} // namespace Engine::UI
