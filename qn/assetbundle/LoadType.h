#pragma once
// Where the asset bundles come from; also picks the loader variant.
#include <cstdint>

namespace QN::AssetBundle
{

enum class LoadType : std::int32_t
{
    Network = 0,         // a download server, through the versioned bundle cache
    StreamingAssets = 1, // the application's streaming-assets folder
    ResourcesLoad = 2,   // no bundles: assets read from the built-in resources by path
};

} // namespace QN::AssetBundle
