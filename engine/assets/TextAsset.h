#pragma once
// A text asset: UTF-8 text with the name it was loaded under. One type for
// every source: Resources::Load<TextAsset> (content/Resources), asset bundles
// and addressables (asset type "Text").
#include <string>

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

} // namespace Engine
