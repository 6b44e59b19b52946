// Reading arbitrary bytes as a custom bundle manifest: it either reads, or
// fails with ManifestFormatError and stays empty; never a crash or a huge
// allocation. What reads must write back to bytes that read equal, and every
// dependency walk must end (cycles included).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "framework/assetbundle/CustomAssetBundleManifest.h"
#include "framework/config/BasicConfig.h"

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
    for (const auto& [name, info] : manifest.InfoDic())
    {
        manifest.GetAllDependencies(name);
        if (info.FileNameHash != QN::AssetBundle::CustomAssetBundleManifest::GetAssetBunldeFileNameHash(name))
            std::abort();
    }
    const QN::AssetBundle::CustomAssetBundleManifest again(manifest.Serialize());
    if (again.GetAllAssetBundles() != manifest.GetAllAssetBundles())
        std::abort();
    return 0;
}
