#pragma once
// The two asset types that are their bytes: "Text" (UTF-8 text) and "Bytes"
// (opaque data). Both are registered with AssetTypes from the start.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine
{

class TextAsset
{
public:
    TextAsset(std::string name, std::string text);
    const std::string& Name() const { return name; }
    const std::string& Text() const { return text; }
    // True once the bundle it came from was unloaded together with its objects; the text is gone then.
    bool IsDestroyed() const { return destroyed; }
    void Destroy();

private:
    std::string name;
    std::string text;
    bool destroyed = false;
};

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
