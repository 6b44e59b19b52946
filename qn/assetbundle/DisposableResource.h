#pragma once
// Factory of disposable resources.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"
#include "engine/rx/Disposable.h"
#include "qn/assetbundle/AnonymousDisposableResource.h"
#include "qn/assetbundle/AnonymousDisposableResourceFromValue.h"
#include "qn/assetbundle/DisposableResourcePlusAction.h"
#include "qn/assetbundle/IDisposableResource.h"
#include "qn/core/BaseDisposable.h"

namespace QN::AssetBundle
{

template <class T> class RefCountDisposableResource;

struct DisposableResource
{
    // Value read through `getter`; `disposeAction` runs on Dispose or when dropped undisposed.
    template <class T>
    static ResourcePtr<T> Create(std::function<void()> disposeAction, std::function<T()> getter)
    {
        return QN::MakeSharedDisposable<AnonymousDisposableResource<T>>(std::move(disposeAction),
                                                                        std::move(getter));
    }
    // `value`, released by disposing `dispose` (on an explicit Dispose only).
    template <class T> static ResourcePtr<T> Create(Engine::Rx::Disposable dispose, T value)
    {
        return QN::MakeSharedDisposable<AnonymousDisposableResourceFromValue<T>>(std::move(dispose),
                                                                                 std::move(value));
    }
    // The same value; `act` runs after `src` was disposed.
    template <class T> static ResourcePtr<T> DoOnDispose(ResourcePtr<T> src, std::function<void()> act)
    {
        return QN::MakeSharedDisposable<DisposableResourcePlusAction<T>>(std::move(src), std::move(act));
    }
    template <class T> static std::shared_ptr<RefCountDisposableResource<T>> RefCount(ResourcePtr<T> src)
    {
        return std::make_shared<RefCountDisposableResource<T>>(std::move(src));
    }
    // For an engine object: none when it is absent or destroyed; otherwise a
    // resource whose disposal destroys the object if it is still alive.
    template <class O>
    requires std::is_base_of_v<Engine::Object, O>
    static ResourcePtr<O*> CreateDestructionUponDisposal(O* resource)
    {
        if (resource == nullptr || resource->IsDestroyed())
            return nullptr;
        Engine::WeakRef<O> weak(resource);
        return Create<O*>(Engine::Rx::Disposable::Create(
                              [weak]
                              {
                                  if (O* alive = weak.Get(); alive != nullptr && !alive->IsDestroyed())
                                      Engine::Destroy(alive);
                              }),
                          resource);
    }
};

} // namespace QN::AssetBundle
