#pragma once
// The two asset types that are their bytes: "Text" (UTF-8 text) and "Bytes"
// (opaque data). Both are registered with AssetTypes from the start; the
// text type is the one Resources loads too.
#include "engine/assets/TextAsset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine
{

class BytesAsset
{
public:
    BytesAsset(std::string name, std::vector<std::uint8_t> bytes);
    const std::string& Name() const { return name; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    bool IsDestroyed() const { return destroyed; }
    void Destroy();

private:
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool destroyed = false;
};

} // namespace Engine
