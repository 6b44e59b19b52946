/*
 * Implements the behaviour of the button, toggle, slider, input field and scroll view. Pointer and
 * text handlers pass their input to the same setters that code calls, and those setters limit the
 * value, update the linked graphics or rectangles, and then invoke the event, so listeners see the
 * finished state. Visit hands out the raw fields without these steps, which is why Start brings
 * the visuals of toggle, slider and input field in line. Slider and scroll view refresh the canvas
 * layout before they convert screen points.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine::UI
{
namespace
{
// Brings rectangles and matrices up to date before they are used for pointer maths. The walk
// starts at the component's own object and doesn't stop at the first canvas, so the last one found
// is the outermost. Without a canvas nothing happens.
void RefreshLayout(const Component& c)
{
    // The outermost canvas lays out the whole tree.
    Canvas* outer = nullptr;
    for (Transform* t = c.GetTransform(); t; t = t->Parent())
        if (auto* canvas = t->GetComponent<Canvas>())
            outer = canvas;
    if (outer)
        outer->UpdateLayout();
}
} // namespace

// Button

void Button::OnPointerClick(PointerEventData&)
{
    if (Interactable() && IsActiveAndEnabled())
        OnClick.Invoke();
}

// Toggle

void Toggle::SetIsOn(bool value)
{
    // An unchanged value invokes nothing, so a listener that sets the same value again doesn't
    // recurse.
    if (value == isOn)
        return;
    isOn = value;
    ShowCheckmark();
    OnValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value)
{
    isOn = value;
    ShowCheckmark();
}

void Toggle::ShowCheckmark()
{
    if (Checkmark)
        Checkmark->SetEnabled(isOn);
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (Interactable() && IsActiveAndEnabled())
        SetIsOn(!isOn);
}

void Toggle::Visit(FieldVisitor& v)
{
    Selectable::Visit(v);
    v.Field("isOn", isOn);
    v.Field("graphic", Checkmark);
}

void Toggle::Start()
{
    ShowCheckmark();
}

// Slider

void Slider::SetMinValue(float v)
{
    minValue = v;
    // Fits the current value to the new limit and may notify: lowering the maximum from 10 to 5
    // while the value is 8 sets it to 5 and invokes OnValueChanged.
    Set(value, true);
}

void Slider::SetMaxValue(float v)
{
    maxValue = v;
    Set(value, true);
}

void Slider::SetWholeNumbers(bool v)
{
    wholeNumbers = v;
    Set(value, true);
}

float Slider::Constrain(float v) const
{
    // The limits may be given in reverse order, but std::clamp requires the lower bound first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers)
        v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify)
{
    float constrained = Constrain(v);
    bool changed = constrained != value;
    value = constrained;
    // Runs even if the value is the same, because a changed limit alone moves the fill and handle.
    UpdateVisuals();
    if (changed && notify)
        OnValueChanged.Invoke(value);
}

void Slider::SetValue(float v)
{
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v)
{
    Set(v, false);
}

float Slider::NormalizedValue() const
{
    // An empty range would divide by zero.
    if (maxValue == minValue)
        return 0.f;
    // Reversed limits work too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float t)
{
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f));
}

void Slider::UpdateVisuals()
{
    float t = NormalizedValue();
    bool reverse = Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom;
    int axis =
        (Direction == SliderDirection::BottomToTop || Direction == SliderDirection::TopToBottom) ? 1 : 0;
    if (FillRect)
    {
        glm::vec2 mn = FillRect->AnchorMin(), mx = FillRect->AnchorMax();
        // The fill grows from the end where the slider starts. At t = 0.3 it spans anchors 0 to
        // 0.3, or 0.7 to 1 when reversed. The other axis keeps its anchors.
        mn[axis] = reverse ? 1.f - t : 0.f;
        mx[axis] = reverse ? 1.f : t;
        FillRect->SetAnchorMin(mn);
        FillRect->SetAnchorMax(mx);
    }
    if (HandleRect)
    {
        glm::vec2 mn = HandleRect->AnchorMin(), mx = HandleRect->AnchorMax();
        // Equal anchors on this axis pin the handle to a single point of its parent.
        mn[axis] = mx[axis] = reverse ? 1.f - t : t;
        HandleRect->SetAnchorMin(mn);
        HandleRect->SetAnchorMax(mx);
    }
}

void Slider::SetFromPointer(glm::vec2 screen)
{
    RefreshLayout(*this);
    RectTransform* area = nullptr;
    // The fill's anchors are fractions of its parent, so measuring the pointer in that parent puts
    // the end of the fill under the pointer. Without a fill, the slider's own rectangle is used.
    if (FillRect && FillRect->GetTransform()->Parent())
        area = FillRect->GetTransform()->Parent()->GetComponent<RectTransform>();
    if (!area)
        area = GetComponent<RectTransform>();
    glm::vec2 local;
    if (!area || !area->ScreenPointToLocal(screen, local))
        return;
    const Rect& r = area->GetRect();
    int axis =
        (Direction == SliderDirection::BottomToTop || Direction == SliderDirection::TopToBottom) ? 1 : 0;
    float size = r.Size()[axis];
    if (size <= 0.f)
        return;
    // With r.Min at -50 and a size of 200, a local position of 100 gives 0.75, or 0.25 for a
    // reversed direction. Positions outside the area are clamped in SetNormalizedValue.
    float t = (local[axis] - r.Min[axis]) / size;
    if (Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom)
        t = 1.f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e)
{
    Selectable::OnPointerDown(e);
    if (Interactable())
        SetFromPointer(e.Position);
}

void Slider::OnDrag(PointerEventData& e)
{
    if (Interactable())
        SetFromPointer(e.Position);
}

void Slider::Visit(FieldVisitor& v)
{
    Selectable::Visit(v);
    v.Field("fillRect", FillRect);
    v.Field("handleRect", HandleRect);
    v.Field("direction", Direction);
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("wholeNumbers", wholeNumbers);
    v.Field("value", value);
}

void Slider::Start()
{
    // Visit may leave a value outside the limits; it is corrected here without notifying
    // listeners.
    value = Constrain(value);
    UpdateVisuals();
}

// InputField

void InputField::SetText(std::string value)
{
    if (CharacterLimit > 0)
    {
        // The limit counts code points while pos counts bytes. With a limit of 2, "aéz" is cut at
        // byte 3, after the two-byte "é", never inside it.
        std::size_t pos = 0, count = 0;
        while (pos < value.size() && count < static_cast<std::size_t>(CharacterLimit))
        {
            Utf8::Next(value, pos);
            ++count;
        }
        value.resize(pos);
    }
    // Compared after the cut, so typing into a full field changes nothing and notifies nobody.
    if (value == text)
        return;
    text = std::move(value);
    Show();
    OnValueChanged.Invoke(text);
}

bool InputField::IsFocused() const
{
    return EventSystem::Focused() == this;
}

void InputField::ActivateInputField()
{
    if (Interactable())
        EventSystem::SetFocused(this, this);
}

void InputField::DeactivateInputField()
{
    // The check keeps this field from taking the focus away from another one.
    if (IsFocused())
        EventSystem::SetFocused(nullptr, nullptr); // calls OnDeselect
}

void InputField::OnPointerClick(PointerEventData&)
{
    ActivateInputField();
}

void InputField::OnTextInput(const std::string& utf8)
{
    std::string filtered;
    for (char c : utf8)
        if (c != '\n' && c != '\r')
            filtered += c;
    // New text always goes to the end. Line breaks were removed above, and SetText applies the
    // character limit.
    SetText(text + filtered);
}

void InputField::OnBackspace()
{
    if (text.empty())
        return;
    // Drop the last code point, not the last byte.
    std::size_t cut = text.size() - 1;
    // UTF-8 continuation bytes have the form 10xxxxxx. For "é" (C3 A9) the loop steps back from A9
    // to C3, so both bytes go.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    SetText(text.substr(0, cut));
}

void InputField::OnSubmit()
{
    DeactivateInputField();
}

void InputField::OnDeselect()
{
    // Ending an edit hangs on losing focus, so submitting and disabling a focused field both
    // arrive here through DeactivateInputField.
    OnEndEdit.Invoke(text);
}

void InputField::Show()
{
    if (TextComponent)
        TextComponent->SetText(text);
    if (Placeholder)
        Placeholder->SetEnabled(text.empty());
}

void InputField::Visit(FieldVisitor& v)
{
    Selectable::Visit(v);
    v.Field("textComponent", TextComponent);
    v.Field("placeholder", Placeholder);
    v.Field("characterLimit", CharacterLimit);
    v.Field("text", text);
}

void InputField::Start()
{
    Show();
}

void InputField::OnDisable()
{
    DeactivateInputField();
    Selectable::OnDisable();
}

// ScrollRect

RectTransform* ScrollRect::ViewportRect()
{
    return Viewport ? Viewport : GetComponent<RectTransform>();
}

// Gives the view rectangle and the box around the content, both in the viewport's local units.
// Going through screen corners accounts for any scale or rotation between the two. Returns false
// if a rectangle is missing or the viewport's matrix can't be inverted.
bool ScrollRect::Bounds(Rect& content, Rect& view)
{
    RectTransform* vp = ViewportRect();
    if (!Content || !vp)
        return false;
    RefreshLayout(*this);
    view = vp->GetRect();
    auto corners = Content->ScreenCorners();
    glm::vec2 first;
    // Failure depends only on the viewport's matrix, so this one check also covers the conversions
    // in the loop.
    if (!vp->ScreenPointToLocal(corners[0], first))
        return false;
    content = {first, first};
    for (auto c : corners)
    {
        glm::vec2 p;
        vp->ScreenPointToLocal(c, p);
        content.Min = glm::min(content.Min, p);
        content.Max = glm::max(content.Max, p);
    }
    return true;
}

// Moves the content so that it leaves no gap at the view's edges. With a view from 0 to 100 and
// content from 20 to 220, the shift is -20.
void ScrollRect::Clamp()
{
    Rect content, view;
    if (!Bounds(content, view))
        return;
    glm::vec2 shift{0.f};
    for (int axis = 0; axis < 2; ++axis)
    {
        float cs = content.Size()[axis], vs = view.Size()[axis];
        if (cs <= vs)
            // Smaller than the view: rests at the top (vertical) or left (horizontal).
            shift[axis] = axis == 1 ? view.Max.y - content.Max.y : view.Min.x - content.Min.x;
        else if (content.Min[axis] > view.Min[axis])
            shift[axis] = view.Min[axis] - content.Min[axis];
        else if (content.Max[axis] < view.Max[axis])
            shift[axis] = view.Max[axis] - content.Max[axis];
    }
    if (shift != glm::vec2(0.f))
        Content->SetAnchoredPosition(Content->AnchoredPosition() + shift);
}

glm::vec2 ScrollRect::NormalizedPosition()
{
    Rect content, view;
    // Without usable bounds the result is the top left, the same rest position that Clamp gives
    // small content.
    if (!Bounds(content, view))
        return {0.f, 1.f};
    glm::vec2 range = content.Size() - view.Size();
    glm::vec2 n{0.f, 1.f};
    if (range.x > 0.f)
        n.x = std::clamp((view.Min.x - content.Min.x) / range.x, 0.f, 1.f);
    // 1 is the top and 0 the bottom. Content 300 high in a view of 100 has a range of 200; with 50
    // hidden above, the result is 1 - 50 / 200 = 0.75.
    if (range.y > 0.f)
        n.y = std::clamp(1.f - (content.Max.y - view.Max.y) / range.y, 0.f, 1.f);
    return n;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position)
{
    Rect content, view;
    if (!Bounds(content, view))
        return;
    glm::vec2 range = content.Size() - view.Size();
    glm::vec2 shift{0.f};
    // Reverses the formulas of NormalizedPosition: the bracket is where the content's edge should
    // be, and subtracting its present place gives the shift. An axis with nothing to scroll stays
    // put.
    if (range.x > 0.f)
        shift.x = (view.Min.x - range.x * std::clamp(position.x, 0.f, 1.f)) - content.Min.x;
    if (range.y > 0.f)
        shift.y = (view.Max.y + range.y * (1.f - std::clamp(position.y, 0.f, 1.f))) - content.Max.y;
    Content->SetAnchoredPosition(Content->AnchoredPosition() + shift);
    // Reading the position back runs the layout again, so listeners get the value actually
    // reached.
    OnValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnDrag(PointerEventData& e)
{
    RectTransform* vp = ViewportRect();
    if (!Content || !vp)
        return;
    RefreshLayout(*this);
    glm::vec2 a, b;
    // Both ends of the movement are converted, so the drag follows the viewport's scale: at scale
    // 2, ten pixels move the content five units.
    if (!vp->ScreenPointToLocal(e.Position - e.Delta, a) || !vp->ScreenPointToLocal(e.Position, b))
        return;
    glm::vec2 delta = b - a;
    if (!Horizontal)
        delta.x = 0.f;
    if (!Vertical)
        delta.y = 0.f;
    Content->SetAnchoredPosition(Content->AnchoredPosition() + delta);
    // Clamp refreshes the layout itself and therefore sees the move just made.
    Clamp();
    OnValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::Visit(FieldVisitor& v)
{
    v.Field("content", Content);
    v.Field("viewport", Viewport);
    v.Field("horizontal", Horizontal);
    v.Field("vertical", Vertical);
}

} // namespace Engine::UI
