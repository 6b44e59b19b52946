#include "qn/core/BaseDisposable.h"

#include <exception>

#include "engine/core/Log.h"

namespace QN
{

void BaseDisposable::Dispose()
{
    if (disposed)
    {
        return;
    }
    disposed = true;
    DisposeUnmanaged();
    DisposeManaged();
}

void BaseDisposable::DisposeOnDestruction() noexcept
{
    if (disposed)
    {
        return;
    }
    disposed = true;
    try
    {
        DisposeUnmanaged();
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error("BaseDisposable: releasing on destruction failed: {}", e.what());
    }
    catch (...)
    {
        Engine::Log::Error("BaseDisposable: releasing on destruction failed with an unknown error");
    }
}

} // namespace QN
