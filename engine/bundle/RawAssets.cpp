/*
 * Holds an asset's bytes; Destroy drops them and sets a flag, keeping the name.
 */
#include "engine/bundle/RawAssets.h"

namespace Engine
{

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
