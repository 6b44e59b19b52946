#pragma once
// Writes bundle archives in the format AssetBundle reads: the bundle tool and
// tests build bundles with it. Entry names inside the archive are generated,
// so asset names never become archive paths.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class AssetBundleBuilder
{
public:
    explicit AssetBundleBuilder(std::string bundleName);

    // Adding the same name and type twice, or a scene name twice, throws std::invalid_argument.
    AssetBundleBuilder& AddAsset(std::string name, std::string type, std::vector<std::uint8_t> bytes);
    AssetBundleBuilder& AddText(std::string name, std::string_view text);
    AssetBundleBuilder& AddScene(std::string name, std::string_view sceneDocument);

    // The archive bytes; throws std::runtime_error if the archive cannot be written.
    std::vector<std::uint8_t> Build() const;

private:
    struct Item
    {
        std::string Name;
        std::string Type; // empty for scenes
        std::vector<std::uint8_t> Bytes;
    };
    std::string bundleName;
    std::vector<Item> assets;
    std::vector<Item> scenes;
};

} // namespace Engine
