#include "engine/bundle/RawAssets.h"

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
    text.shrink_to_fit();
}

BytesAsset::BytesAsset(std::string name, std::vector<std::uint8_t> bytes)
    : name(std::move(name))
    , bytes(std::move(bytes))
{
}

void BytesAsset::Destroy()
{
    destroyed = true;
    bytes.clear();
    bytes.shrink_to_fit();
}

} // namespace Engine
