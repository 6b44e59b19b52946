#pragma once
// The same value as `src`; disposing disposes `src` and then runs `act`.
#include <functional>
#include <utility>

#include "qn/assetbundle/IDisposableResource.h"
#include "qn/core/BaseDisposable.h"

namespace QN::AssetBundle
{

template <class T>
class DisposableResourcePlusAction : public QN::BaseDisposable, public IDisposableResource<T>
{
public:
    DisposableResourcePlusAction(ResourcePtr<T> src, std::function<void()> act)
        : src(std::move(src))
        , act(std::move(act))
    {
    }
    void Dispose() override { QN::BaseDisposable::Dispose(); }
    T Value() const override { return src->Value(); }

protected:
    void DisposeManaged() override
    {
        src->Dispose();
        if (act)
            act();
    }

private:
    const ResourcePtr<T> src;
    const std::function<void()> act;
};

} // namespace QN::AssetBundle
