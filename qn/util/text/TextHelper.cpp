/*
 * Registers a component that, on start, looks its text name up through the text manager and writes
 * the result into the text element on its object.
 */
#include "qn/util/text/TextHelper.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "qn/util/text/TextManager.h"

namespace QN::Text
{

void TextHelper::RegisterComponents()
{
    Engine::ComponentRegistry::Register<TextHelper>("TextHelper");
}

void TextHelper::Start()
{
    auto* text = GetComponent<Engine::UI::Text>();
    if (text == nullptr)
    {
        Engine::Log::Error("TextHelper on \"{}\": the object has no Text element to fill with \"{}\"",
                           GetGameObject()->Name(), textName);
        return;
    }
    // Set only here, so this component does not refresh the element when the table is replaced
    // later.
    text->SetText(TextManager::Get(textName));
}

} // namespace QN::Text
