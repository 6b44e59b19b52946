/*
 * Holds text under a name until Destroy drops the text and keeps the name.
 */
#include "engine/assets/TextAsset.h"

#include <utility>

namespace Engine
{

TextAsset::TextAsset(std::string name, std::string text)
    : name(std::move(name))
    , text(std::move(text))
{
}

void TextAsset::Destroy()
{
    destroyed = true;
    text.clear();
    // Clearing alone may keep the buffer allocated.
    text.shrink_to_fit();
}

} // namespace Engine
