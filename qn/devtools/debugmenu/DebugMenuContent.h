#pragma once
// The rows of the debug menu: a header that folds its group, and one row
// per parameter kind bound to the parameter through a getter and a setter.
// A row reads its parameter once, when built, and can put that value back.
//
// Integer and float rows: a slider (range widened to hold the current
// value) and a text field; bool rows: a toggle. Once per frame a changed
// value is mirrored into the widgets and handed to the setter.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace Engine::UI
{
class Button;
class InputField;
class Slider;
class Text;
class Toggle;
} // namespace Engine::UI

namespace QN
{

// Ignores a click that comes less than 0.5 s (unscaled time) after the last
// one it let through.
class ClickGuard
{
public:
    static constexpr float Interval = 0.5f;
    bool Pass(float now);

private:
    std::optional<float> last;
};

class DebugMenuHeader : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::DebugMenuHeader";

    Engine::UI::Text* label = nullptr;
    Engine::UI::Button* button = nullptr;

    void Init(const std::string& text);
    // Calls `onClick` on every click of its button.
    void OnClick(std::function<void()> onClick);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "DebugMenuHeader"; }
};

class DebugMenuContentBase : public Engine::Component
{
public:
    Engine::UI::Text* label = nullptr;

    void Init(const std::string& text);
    virtual void ResetValue() {}

    void Visit(Engine::FieldVisitor& v) override;
};

// A slider-and-text-field row for a number type.
template <class T> class DebugMenuNumberContent : public DebugMenuContentBase
{
public:
    using GetParamDelegate = std::function<T()>;
    using SetParamDelegate = std::function<void(T)>;

    Engine::UI::Slider* slider = nullptr;
    Engine::UI::InputField* inputField = nullptr;

    void Init(const std::string& text, GetParamDelegate getDelegate, SetParamDelegate setDelegate, T min,
              T max);
    void ResetValue() override;

    T DefaultValue() const { return defaultValue; }
    T CurrentValue() const { return currentValue; }

    // The text field's form of a value: "{0}" for integers, "{0:f4}" for floats.
    static std::string ToText(T value);
    // Parses the text field; nullopt when it is not a number of that type.
    static std::optional<T> Parse(std::string_view text);

    void Visit(Engine::FieldVisitor& v) override;

protected:
    void Update() override;

private:
    T defaultValue{};
    T currentValue{};
    std::optional<T> lastSeen;
    SetParamDelegate setDelegate;
};

class DebugMenuIntContent : public DebugMenuNumberContent<int>
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::DebugMenuIntContent";
    const char* TypeName() const override { return "DebugMenuIntContent"; }
};

class DebugMenuFloatContent : public DebugMenuNumberContent<float>
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::DebugMenuFloatContent";
    const char* TypeName() const override { return "DebugMenuFloatContent"; }
};

class DebugMenuBoolContent : public DebugMenuContentBase
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::DebugMenuBoolContent";
    using GetParamDelegate = std::function<bool()>;
    using SetParamDelegate = std::function<void(bool)>;

    Engine::UI::Toggle* toggle = nullptr;

    void Init(const std::string& text, GetParamDelegate getDelegate, SetParamDelegate setDelegate);
    void ResetValue() override;

    bool DefaultValue() const { return defaultValue; }
    bool CurrentValue() const { return currentValue; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "DebugMenuBoolContent"; }

protected:
    void Update() override;

private:
    bool defaultValue = false;
    bool currentValue = false;
    std::optional<bool> lastSeen;
    SetParamDelegate setDelegate;
};

} // namespace QN
