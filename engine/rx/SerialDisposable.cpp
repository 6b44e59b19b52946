/*
 * Stores the new state before disposing the old disposable, so a call made back into this object
 * during that disposal sees the new state.
 */
#include "engine/rx/SerialDisposable.h"

namespace Engine::Rx
{

void SerialDisposable::SetDisposable(Disposable next)
{
    if (disposed)
    {
        next.Dispose();
        return;
    }
    auto previous = std::move(current);
    current = std::move(next);
    previous.Dispose();
}

void SerialDisposable::Dispose()
{
    if (disposed)
    {
        return;
    }
    disposed = true;
    auto previous = std::move(current);
    current = {};
    previous.Dispose();
}

} // namespace Engine::Rx
