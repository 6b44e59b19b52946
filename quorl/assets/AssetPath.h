#pragma once
// Addresses of the game's addressable assets: a folder prefix followed
// directly by the asset's name.
//
//   AssetPath::ConfigAsset::Common("Initialize Object Data")  -> "ScriptableObject/Common/Initialize Object
//   Data" AssetPath::Sound::SE("click")                             -> "Sound/SE/click"
#include <string>
#include <string_view>

namespace Quorl::Common::Asset
{

struct AssetPath
{
    struct ConfigAsset
    {
        static std::string Common(std::string_view assetName)
        {
            return Join("ScriptableObject/Common/", assetName);
        }
        static std::string Game(std::string_view assetName)
        {
            return Join("ScriptableObject/Game/", assetName);
        }
    };

    struct Sound
    {
        static std::string SE(std::string_view assetName) { return Join("Sound/SE/", assetName); }
        static std::string BGM(std::string_view assetName) { return Join("Sound/BGM/", assetName); }
    };

private:
    static std::string Join(std::string_view prefix, std::string_view assetName)
    {
        std::string address(prefix);
        address += assetName;
        return address;
    }
};

} // namespace Quorl::Common::Asset
