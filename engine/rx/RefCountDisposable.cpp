/*
 * Dispose and Release both end in ReleaseIfUnused, so whichever comes last, the primary or the
 * final handle, triggers the one release.
 */
#include "engine/rx/RefCountDisposable.h"

namespace Engine::Rx
{

Disposable RefCountDisposable::GetDisposable()
{
    if (released)
    {
        return {};
    }
    ++count;
    return Disposable::Create([self = shared_from_this()] { self->Release(); });
}

void RefCountDisposable::Dispose()
{
    if (primaryDisposed)
    {
        return;
    }
    primaryDisposed = true;
    ReleaseIfUnused();
}

void RefCountDisposable::Release()
{
    --count;
    ReleaseIfUnused();
}

void RefCountDisposable::ReleaseIfUnused()
{
    if (released || !primaryDisposed || count != 0)
    {
        return;
    }
    // State is settled before the call, so re-entering during d.Dispose() returns early.
    released = true;
    auto d = std::move(underlying);
    underlying = {};
    d.Dispose();
}

} // namespace Engine::Rx
