#pragma once
// Assets of type A from a bundle already in memory. An absent asset gives a
// resource with a null value, not none. Disposing does nothing: the bundle's
// owner decides when it goes.
#include <memory>
#include <string>

#include "engine/bundle/AssetBundle.h"
#include "qn/assetbundle/DisposableResource.h"
#include "qn/assetbundle/resources/IResourceLoader.h"

namespace QN::AssetBundle
{

template <class A> class ResourceLoaderFromAssetBundle : public virtual IResourceLoader<std::shared_ptr<A>>
{
public:
    using Value = std::shared_ptr<A>;
    explicit ResourceLoaderFromAssetBundle(std::shared_ptr<Engine::AssetBundle> assetBundle)
        : assetBundle(std::move(assetBundle))
    {
    }
    Engine::Rx::Observable<ResourcePtr<Value>> LoadAsync(const std::string& name) override
    {
        auto bundle = assetBundle;
        return Engine::Rx::NextFrame().Select([bundle, name](Engine::Rx::Unit)
                                              { return Take(bundle, name); });
    }
    ResourcePtr<Value> Load(const std::string& name) override { return Take(assetBundle, name); }

private:
    static ResourcePtr<Value> Take(const std::shared_ptr<Engine::AssetBundle>& bundle,
                                   const std::string& name)
    {
        Value asset = bundle ? bundle->LoadAsset<A>(name) : nullptr;
        return DisposableResource::Create<Value>(Engine::Rx::Disposable(), asset);
    }
    const std::shared_ptr<Engine::AssetBundle> assetBundle;
};

} // namespace QN::AssetBundle
