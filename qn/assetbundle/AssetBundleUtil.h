#pragma once
// The base address of every bundle file and the platform folder.
//
//   Network:         {server}{folder}/{version}/{platform}   (server ends with "/")
//   StreamingAssets: {streaming-assets path}/{folder}/{version}/{platform}
//   ResourcesLoad:   file://{data path, "Assets" -> folder}/{version}/{platform}
//
// Computed once per run: later changes of the version or server address do
// not change it. This desktop build's platform folder is "Linux".
#include <optional>
#include <string>
#include <string_view>

namespace QN::AssetBundle
{

class AssetBundleUtil
{
public:
    // The base address; nullopt while the configuration asset is missing.
    static std::optional<std::string> PlatformBaseUrl();
    // The folder for the running platform; nullopt for a platform without one.
    static std::optional<std::string> PlatformFolderForAssetBundles();
    static std::optional<std::string> GetPlatformFolderForAssetBundles(std::string_view platform);

    static const std::optional<std::string>& ResourceServerAddress() { return resourceServerAddress; }
    static void SetResourceServerAddress(std::string address) { resourceServerAddress = std::move(address); }

    // Forgets the computed base address, platform folder and server address
    // (tests and tools that switch configuration within one process).
    static void Reset();

private:
    static std::optional<std::string> GetAssetBundleUrl();
    static inline std::optional<std::string> platformBaseUrl;
    static inline std::optional<std::string> platformFolderForAssetBundles;
    static inline std::optional<std::string> resourceServerAddress;
};

} // namespace QN::AssetBundle
