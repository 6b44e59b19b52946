// Reading arbitrary bytes as a custom bundle manifest: it either reads, or
// fails with ManifestFormatError and stays empty; never a crash or a huge
// allocation. What reads must write back to bytes that read equal, and every
// dependency walk must end (cycles included), however deep the graph.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "qn/config/BasicConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = []
    {
        auto config = std::make_shared<QN::BasicConfig>();
        config->SetIsDebugMode(false);
        QN::BasicConfig::SetInstance(config);
        return true;
    }();
    (void)quiet;
    QN::AssetBundle::CustomAssetBundleManifest manifest;
    std::string error;
    if (!manifest.TryLoad(std::span(data, size), error))
    {
        if (!manifest.InfoDic().empty() || error.empty())
            std::abort();
        return 0;
    }
    // Every walk of a small manifest; of a large one (deep seeds) a spread of
    // 256, so that one input stays quick whatever its depth.
    const std::size_t count = manifest.InfoDic().size();
    const std::size_t stride = count <= 256 ? 1 : count / 256;
    bool walkFoundCycle = false;
    for (std::size_t i = 0; i < count; i += stride)
    {
        const auto& [name, info] = manifest.InfoDic().at(i);
        std::vector<std::string> cycle;
        if (manifest.GetAllDependencies(name, &cycle).size() >= count)
            std::abort(); // a bundle never needs itself
        walkFoundCycle = walkFoundCycle || !cycle.empty();
        if (info.FileNameHash != QN::AssetBundle::CustomAssetBundleManifest::GetAssetBunldeFileNameHash(name))
            std::abort();
    }
    // A cycle seen from one entry is seen by the whole-manifest check too.
    if (walkFoundCycle && manifest.FindCycle().empty())
        std::abort();
    const QN::AssetBundle::CustomAssetBundleManifest again(manifest.Serialize());
    if (again.GetAllAssetBundles() != manifest.GetAllAssetBundles())
        std::abort();
    return 0;
}
