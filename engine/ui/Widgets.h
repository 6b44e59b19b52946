#pragma once
// The UI widgets: Button, Toggle, Slider, InputField and ScrollRect.
#include <string>

#include <glm/glm.hpp>

#include "engine/ui/RectLayout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI
{

class RectTransform;
class Text;

class Button : public Selectable
{
public:
    // Listeners run on each click while interactable.
    UIEvent<> OnClick;

    void OnPointerClick(PointerEventData&) override;
    const char* TypeName() const override { return "Button"; }
};

class Toggle : public Selectable
{
public:
    Graphic* Checkmark = nullptr; // shown while on
    UIEvent<bool> OnValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value); // notifies on change
    void SetIsOnWithoutNotify(bool value);

    void OnPointerClick(PointerEventData&) override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Toggle"; }

protected:
    void Start() override;

private:
    void ShowCheckmark();
    bool isOn = false;
};

enum class SliderDirection
{
    LeftToRight,
    RightToLeft,
    BottomToTop,
    TopToBottom,
};

class Slider : public Selectable
{
public:
    RectTransform* FillRect = nullptr;   // stretched from the start to the value
    RectTransform* HandleRect = nullptr; // placed at the value
    SliderDirection Direction = SliderDirection::LeftToRight;
    UIEvent<float> OnValueChanged;

    float MinValue() const { return minValue; }
    void SetMinValue(float v);
    float MaxValue() const { return maxValue; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return wholeNumbers; }
    void SetWholeNumbers(bool v);
    float Value() const { return value; }
    void SetValue(float v); // clamped (and rounded for whole numbers); notifies on change
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& e) override;
    bool HandlesDrag() const override { return true; }
    void OnDrag(PointerEventData& e) override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Slider"; }

protected:
    void Start() override;

private:
    float Constrain(float v) const;
    void UpdateVisuals();
    void SetFromPointer(glm::vec2 screen);
    void Set(float v, bool notify);
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    float value = 0.f;
};

class InputField : public Selectable, public TextInputHandler
{
public:
    Text* TextComponent = nullptr;
    Graphic* Placeholder = nullptr; // shown while the text is empty
    int CharacterLimit = 0;         // code points, 0 = none
    UIEvent<const std::string&> OnValueChanged;
    UIEvent<const std::string&> OnEndEdit;

    const std::string& GetText() const { return text; }
    void SetText(std::string value); // notifies OnValueChanged on change
    bool IsFocused() const;
    void ActivateInputField();
    void DeactivateInputField(); // ends the edit

    void OnPointerClick(PointerEventData&) override;
    void OnTextInput(const std::string& utf8) override;
    void OnBackspace() override;
    void OnSubmit() override;
    void OnDeselect() override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "InputField"; }

protected:
    void Start() override;
    void OnDisable() override;

private:
    void Show();
    std::string text;
};

// Drags its content inside the viewport, clamped so the content covers the
// viewport. The content should be a direct, unrotated child of the viewport.
class ScrollRect : public Component, public PointerHandler
{
public:
    RectTransform* Content = nullptr;
    RectTransform* Viewport = nullptr; // defaults to its own RectTransform
    bool Horizontal = false;
    bool Vertical = true;
    UIEvent<glm::vec2> OnValueChanged; // normalized position

    // 0..1 per axis: 0 left/bottom, 1 right/top.
    glm::vec2 NormalizedPosition();
    void SetNormalizedPosition(glm::vec2 position);

    bool HandlesDrag() const override { return true; }
    void OnDrag(PointerEventData& e) override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "ScrollRect"; }

private:
    RectTransform* ViewportRect();
    // Content bounds in viewport units; false without layout.
    bool Bounds(Rect& content, Rect& view);
    void Clamp();
};

} // namespace Engine::UI
