#pragma once
// A loaded value together with the obligation to give it back: disposing the
// resource releases whatever the value holds (a bundle hold, a built-in
// resource, an engine object). "None" is a null ResourcePtr.
#include <memory>

namespace QN::AssetBundle
{

template <class T> class IDisposableResource
{
public:
    virtual ~IDisposableResource() = default;
    virtual void Dispose() = 0;
    virtual T Value() const = 0;
};

template <class T> using ResourcePtr = std::shared_ptr<IDisposableResource<T>>;

} // namespace QN::AssetBundle
