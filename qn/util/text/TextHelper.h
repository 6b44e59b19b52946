#pragma once
// Fills the UI text element on its object from the text table when it starts.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace QN::Text
{

class TextHelper : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::Text::TextHelper";

    std::string textName;

    void Visit(Engine::FieldVisitor& v) override { v.Field("textName", textName); }
    const char* TypeName() const override { return "TextHelper"; }

    // Registers the component type for prefabs.
    static void RegisterComponents();

protected:
    void Start() override;
};

} // namespace QN::Text
