#pragma once
// A loader whose transports never run, for tests and benchmarks that drive
// only its request queue: requests, unloads, the per-frame step.
#include <memory>
#include <string>

#include "qn/assetbundle/AssetLoaderBase.h"

namespace AssetBundleTest
{

namespace AB = QN::AssetBundle;

class TransportFreeLoader : public AB::AssetLoaderBase
{
public:
    using AB::AssetLoaderBase::AppendRecord;
    using AB::AssetLoaderBase::StartRequest;

    void UseManifest(std::shared_ptr<AB::CustomAssetBundleManifest> manifest)
    {
        assetBundleManifest = std::move(manifest);
    }
    // A request without a completion callback (as a dependency's is).
    AB::CachedAssetBundleData::Ptr Ask(const std::string& name, AB::ErrorEvent errorEvent)
    {
        return Request(name, nullptr, std::move(errorEvent), {});
    }

    void LoadAsset(const std::string&, const std::string&, const std::string&, bool, AB::AssetCompletedEvent,
                   AB::ErrorEvent, AB::RetryHandlingDelegate) override
    {
    }
    void LoadMainAsset(const std::string&, const std::string&, bool, AB::AssetCompletedEvent, AB::ErrorEvent,
                       AB::RetryHandlingDelegate) override
    {
    }
    void LoadScene(const std::string&, const std::string&, Engine::LoadSceneMode, AB::SceneCompletedEvent,
                   AB::ErrorEvent) override
    {
    }

protected:
    void LoadManifest(const std::string&, AB::BundleCompletedEvent, AB::ErrorEvent) override {}
    void LoadCustomManifest(const std::string&, AB::ManifestCompletedEvent, AB::ErrorEvent) override {}
    void LoadBundle(const AB::CachedAssetBundleData::Ptr&, AB::BundleCompletedEvent, AB::ErrorEvent) override
    {
    }
};

} // namespace AssetBundleTest
