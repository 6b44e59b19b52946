/*
 * Keeps each row's value in `currentValue` and lets its widgets and its parameter follow from
 * there. `Init` reads the getter once and wires the widgets, whose listeners only store what the
 * user entered. `Update` compares `currentValue` with `lastSeen` and, on a difference, refreshes
 * the widgets and calls the setter, so several edits between two updates reach the parameter as
 * one call. `ResetValue` calls the setter itself and does not wait for `Update`. Widget pointers
 * may be null; the row then works without that widget.
 */
#include "qn/devtools/debugmenu/DebugMenuContent.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "qn/core/format/Format.h"

namespace QN
{

bool ClickGuard::Pass(float now)
{
    // A refused click leaves `last` alone, so holding off is measured from the last accepted
    // click: of clicks at 0, 0.3 and 0.6 s, the first and third pass.
    if (last && now - *last < Interval)
        return false;
    last = now;
    return true;
}

void DebugMenuHeader::Init(const std::string& text)
{
    if (label != nullptr)
        label->SetText(text);
}

void DebugMenuHeader::OnClick(std::function<void()> onClick)
{
    if (button != nullptr)
        button->OnClick.AddListener(std::move(onClick));
}

void DebugMenuHeader::Visit(Engine::FieldVisitor& v)
{
    v.Field("label", label);
    v.Field("button", button);
}

void DebugMenuContentBase::Init(const std::string& text)
{
    if (label != nullptr)
        label->SetText(text);
}

void DebugMenuContentBase::Visit(Engine::FieldVisitor& v)
{
    v.Field("label", label);
}

template <class T> std::string DebugMenuNumberContent<T>::ToText(T value)
{
    if constexpr (std::is_integral_v<T>)
        return Format("{0}", value);
    else
        return Format("{0:f4}", value);
}

template <class T> std::optional<T> DebugMenuNumberContent<T>::Parse(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    // Cuts spaces and tabs from both ends: for " 42 " the first kept index is 1 and the last 2,
    // giving length 2. The last index always exists here, since a non-blank character was found
    // above.
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // `std::from_chars` does not accept a leading plus sign, so "+5" has to lose it first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12abc" is refused, and so is "1.5" for an integer
    // row. A value too large for T sets `ec`.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    // `std::from_chars` also reads "inf" and "nan". A NaN never equals itself, so `Update` would
    // see a change on every call.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return std::nullopt;
    return value;
}

template <class T>
void DebugMenuNumberContent<T>::Init(const std::string& text, GetParamDelegate getDelegate,
                                     SetParamDelegate setParam, T min, T max)
{
    DebugMenuContentBase::Init(text);
    const T a = getDelegate ? getDelegate() : T{};
    defaultValue = a;
    currentValue = a;
    setDelegate = std::move(setParam);
    if (slider != nullptr)
    {
        slider->SetWholeNumbers(std::is_integral_v<T>);
        // With limits 0 and 100 and a current value of 150, the slider runs from 0 to 150, so that
        // it can show the starting value.
        slider->SetMinValue(static_cast<float>(std::min(a, min)));
        slider->SetMaxValue(static_cast<float>(std::max(a, max)));
        slider->SetValueWithoutNotify(static_cast<float>(a));
        // Both listeners hold `this`, so the row must still exist whenever its widgets raise these
        // events.
        slider->OnValueChanged.AddListener(
            [this](float v)
            {
                if constexpr (std::is_integral_v<T>)
                    currentValue = static_cast<T>(std::trunc(v));
                else
                    currentValue = static_cast<T>(v);
            });
    }
    if (inputField != nullptr)
    {
        inputField->OnEndEdit.AddListener(
            [this](const std::string& typed)
            {
                // A typed number is not clamped to the slider's range. Rejected text is replaced
                // here because `currentValue` stays the same and `Update` would therefore not
                // rewrite the field.
                if (auto parsed = Parse(typed))
                    currentValue = *parsed;
                else
                    inputField->SetText(ToText(currentValue));
            });
    }
}

template <class T> void DebugMenuNumberContent<T>::Update()
{
    // `lastSeen` starts empty, so the first update always hands the starting value to the setter.
    if (lastSeen && *lastSeen == currentValue)
        return;
    lastSeen = currentValue;
    const T value = currentValue;
    // A notifying call would run the slider's listener, which stores the slider's float in
    // `currentValue`; a typed 16777217, which a float cannot hold, would be altered.
    if (slider != nullptr)
        slider->SetValueWithoutNotify(static_cast<float>(value));
    if (inputField != nullptr)
        inputField->SetText(ToText(value));
    if (setDelegate)
        setDelegate(value);
}

template <class T> void DebugMenuNumberContent<T>::ResetValue()
{
    // Called even if the row already shows the default, because the parameter may have been
    // changed elsewhere and the row does not read it again.
    if (setDelegate)
        setDelegate(defaultValue);
    if (slider != nullptr)
        slider->SetValue(static_cast<float>(defaultValue));
    // Also when the slider already stood there (a typed value beyond its range).
    currentValue = defaultValue;
}

template <class T> void DebugMenuNumberContent<T>::Visit(Engine::FieldVisitor& v)
{
    DebugMenuContentBase::Visit(v);
    v.Field("slider", slider);
    v.Field("inputField", inputField);
}

// The member bodies are in this source file, so a row for another number type needs its own
// instantiation here to link.
template class DebugMenuNumberContent<int>;
template class DebugMenuNumberContent<float>;

void DebugMenuBoolContent::Init(const std::string& text, GetParamDelegate getDelegate,
                                SetParamDelegate setParam)
{
    DebugMenuContentBase::Init(text);
    // Without a getter the row starts, and later resets, to false.
    const bool a = getDelegate ? getDelegate() : false;
    defaultValue = a;
    currentValue = a;
    setDelegate = std::move(setParam);
    if (toggle != nullptr)
    {
        toggle->SetIsOnWithoutNotify(a);
        toggle->OnValueChanged.AddListener([this](bool on) { currentValue = on; });
    }
}

void DebugMenuBoolContent::Update()
{
    // As in the number rows, the empty `lastSeen` makes the first update call the setter.
    if (lastSeen && *lastSeen == currentValue)
        return;
    lastSeen = currentValue;
    if (toggle != nullptr)
        toggle->SetIsOnWithoutNotify(currentValue);
    if (setDelegate)
        setDelegate(currentValue);
}

void DebugMenuBoolContent::ResetValue()
{
    if (setDelegate)
        setDelegate(defaultValue);
    if (toggle != nullptr)
        toggle->SetIsOn(defaultValue);
    // Set directly as well, so that the reset also holds for a row without a toggle.
    currentValue = defaultValue;
}

void DebugMenuBoolContent::Visit(Engine::FieldVisitor& v)
{
    DebugMenuContentBase::Visit(v);
    v.Field("toggle", toggle);
}

} // namespace QN
