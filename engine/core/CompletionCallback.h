#pragma once
// Runs a request's completion callback exactly once. The callback is taken
// out before it runs, so it may set a new one or drop the request's last
// reference; what it throws is logged under `owner` ("WebRequest <url>"),
// never passed to the frame loop that finished the request.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/LogSink.h"

namespace Engine
{

template <class Request>
void RunCompletionCallback(std::function<void(Request&)>& callback, Request& request, std::string_view owner)
{
    if (!callback)
        return;
    auto run = std::move(callback);
    callback = nullptr;
    try
    {
        run(request);
    }
    catch (...)
    {
        Log::WriteCurrentException(Log::Level::Error, std::string(owner) + ": completion callback failed");
    }
}

} // namespace Engine
