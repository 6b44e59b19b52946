/*
 * Rethrows the exception being handled to learn its type and logs it; outside a catch block the
 * bare throw terminates the program.
 */
#include "engine/core/Signal.h"

#include <exception>

#include "engine/core/Log.h"

namespace Engine::Detail
{

void LogListenerException(const std::string& what)
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        Log::Error("Exception in {}: {}", what, e.what());
    }
    catch (...)
    {
        Log::Error("Exception in {}: unknown exception", what);
    }
}

} // namespace Engine::Detail
