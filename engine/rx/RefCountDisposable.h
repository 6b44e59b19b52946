#pragma once
// Shares one underlying disposable among several users: the underlying one is
// disposed once the primary holder has disposed this object and every handle
// obtained from GetDisposable() has been disposed.
#include <cstddef>
#include <memory>

#include "engine/rx/Disposable.h"

namespace Engine::Rx
{

class RefCountDisposable final : public IDisposable, public std::enable_shared_from_this<RefCountDisposable>
{
public:
    explicit RefCountDisposable(Disposable underlying)
        : underlying(std::move(underlying))
    {
    }

    // A dependent handle; disposing it more than once counts once. After the
    // underlying disposable is gone, returns the empty handle.
    Disposable GetDisposable();
    void Dispose() override;
    bool IsDisposed() const override { return released; }
    std::size_t Count() const { return count; }

private:
    void Release();
    void ReleaseIfUnused();

    Disposable underlying;
    std::size_t count = 0;
    bool primaryDisposed = false;
    bool released = false;
};

} // namespace Engine::Rx
