#pragma once
// A value with a disposable that releases it on an explicit Dispose only. The
// value stays readable after disposal.
#include <utility>

#include "engine/rx/Disposable.h"
#include "qn/assetbundle/IDisposableResource.h"
#include "qn/core/BaseDisposable.h"

namespace QN::AssetBundle
{

template <class T>
class AnonymousDisposableResourceFromValue : public QN::BaseDisposable, public IDisposableResource<T>
{
public:
    AnonymousDisposableResourceFromValue(Engine::Rx::Disposable dispose, T value)
        : dispose(std::move(dispose))
        , value(std::move(value))
    {
    }
    void Dispose() override { QN::BaseDisposable::Dispose(); }
    T Value() const override { return value; }

protected:
    void DisposeManaged() override { dispose.Dispose(); }

private:
    const Engine::Rx::Disposable dispose;
    const T value;
};

} // namespace QN::AssetBundle
