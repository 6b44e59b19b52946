#pragma once
// Collects the error lines of the engine log while it lives.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LogSink.h"

namespace Engine::Testing
{

struct ErrorCapture
{
    std::vector<std::string> Errors;
    Log::ListenerId Id = Log::AddListener(
        [this](Log::Level level, std::string_view m)
        {
            if (level == Log::Level::Error)
                Errors.emplace_back(m);
        });
    ~ErrorCapture() { Log::RemoveListener(Id); }
};

} // namespace Engine::Testing
