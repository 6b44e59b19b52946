#pragma once
// Where errors of tasks nobody awaited end up.
#include <exception>
#include <functional>

namespace Engine::Async
{

using UnobservedExceptionHandler = std::function<void(std::exception_ptr)>;

// Replaces the handler; an empty one restores the default, which writes the
// error to the engine log.
void SetUnobservedExceptionHandler(UnobservedExceptionHandler handler);

} // namespace Engine::Async
