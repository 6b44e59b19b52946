#pragma once
// A resource read through a getter, released by an action. The action runs on
// Dispose and also when the resource is destroyed without having been
// disposed; afterwards Value() is T's default value.
#include <functional>
#include <utility>

#include "qn/assetbundle/IDisposableResource.h"
#include "qn/core/BaseDisposable.h"

namespace QN::AssetBundle
{

template <class T>
class AnonymousDisposableResource : public QN::BaseDisposable, public IDisposableResource<T>
{
public:
    AnonymousDisposableResource(std::function<void()> disposeAction, std::function<T()> getter)
        : disposeAction(std::move(disposeAction))
        , getter(std::move(getter))
    {
    }
    void Dispose() override { QN::BaseDisposable::Dispose(); }
    T Value() const override { return getter ? getter() : T{}; }

protected:
    void DisposeUnmanaged() override
    {
        if (disposeAction)
            disposeAction();
        getter = nullptr;
    }

private:
    const std::function<void()> disposeAction;
    std::function<T()> getter;
};

} // namespace QN::AssetBundle
