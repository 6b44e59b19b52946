#pragma once
// Shares one resource among several holders. The wrapper holds the primary
// hold; GetDisposableResource() hands out handles. `src` is disposed exactly
// once: when the primary hold was released and every handle disposed, or at
// once by DisposeForce().
#include <functional>
#include <memory>
#include <utility>

#include "engine/rx/Disposable.h"
#include "engine/rx/RefCountDisposable.h"
#include "qn/assetbundle/DisposableResource.h"
#include "qn/assetbundle/IDisposableResource.h"
#include "qn/core/BaseDisposable.h"

namespace QN::AssetBundle
{

template <class T> class RefCountDisposableResource : public QN::BaseDisposable, public IDisposableResource<T>
{
public:
    explicit RefCountDisposableResource(ResourcePtr<T> source)
        : src(std::move(source))
        , refCounter(std::make_shared<Engine::Rx::RefCountDisposable>(
              Engine::Rx::Disposable::Create([s = src] { s->Dispose(); })))
    {
    }

    static std::shared_ptr<RefCountDisposableResource<T>> Create(std::function<void()> dispose, T val)
    {
        return std::make_shared<RefCountDisposableResource<T>>(DisposableResource::Create<T>(
            Engine::Rx::Disposable::Create(std::move(dispose)), std::move(val)));
    }

    // A new handle; disposing it gives back one count.
    ResourcePtr<T> GetDisposableResource()
    {
        return DisposableResource::Create<T>(refCounter->GetDisposable(), src->Value());
    }
    // A handle, then the primary hold is released: the handle is the last holder.
    ResourcePtr<T> DisposeAndGetDisposableResouce()
    {
        ResourcePtr<T> handle = GetDisposableResource();
        Dispose();
        return handle;
    }
    void Dispose() override { QN::BaseDisposable::Dispose(); }
    // Disposes `src` now, whatever holds and handles remain.
    void DisposeForce()
    {
        forced = true;
        src->Dispose();
    }
    // `src` has been disposed through the counter (or forced).
    bool IsDisposed() const { return forced || refCounter->IsDisposed(); }
    T Value() const override { return src->Value(); }

protected:
    void DisposeManaged() override { refCounter->Dispose(); }

private:
    const ResourcePtr<T> src;
    const std::shared_ptr<Engine::Rx::RefCountDisposable> refCounter;
    bool forced = false;
};

} // namespace QN::AssetBundle
