#pragma once
// A handle naming one addressable asset, by plain name or by a kind and its
// number, that loads and releases it through the AddressablesLoader:
//
//   ResourceCommand<Engine::Prefab> world(ResourceType::World, 12);   // "Prefabs/Worlds/World012"
//   auto prefab = co_await world.Load(this);
//   world.Release();
#include <string>
#include <utility>

#include "qn/core/format/Format.h"
#include "quorl/assets/AddressablesLoader.h"
#include "quorl/assets/ResourceType.h"

namespace Quorl::Common
{

template <class T> class ResourceCommand
{
public:
    explicit ResourceCommand(std::string resourceName)
        : resourceName(std::move(resourceName))
    {
    }

    // The kind's format applied to `args`; QN::FormatError when the format
    // needs more arguments than given or one does not fit its placeholder.
    template <class... Args>
    explicit ResourceCommand(ResourceType resourceType, const Args&... args)
        : resourceName(QN::Format(AddressFormat(resourceType), args...))
    {
    }

    const std::string& ResourceName() const { return resourceName; }

    Engine::Async::Task<std::shared_ptr<T>> Load(Engine::Object* lifeObj) const
    {
        return AddressablesLoader::Instance()->template LoadAsset<T>(lifeObj, resourceName);
    }

    void Release() const { AddressablesLoader::Instance()->Release(resourceName, false); }

private:
    std::string resourceName;
};

} // namespace Quorl::Common
