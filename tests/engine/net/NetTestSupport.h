#pragma once
// Shared pieces of the network tests: a frame pump and test bytes (their
// folders are Engine::Testing::TempFolder).
#include <chrono>
#include <functional>
#include <string>

#include "engine/net/WebRequest.h"
#include "tests/engine/core/TempFolder.h"
#include "tools/assetserver/AssetServer.h"

namespace NetTest
{

inline std::string PatternBytes(std::size_t size)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// Runs frames (PollAll) until `done` holds; gives up after a generous safety limit.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Engine::WebRequest::PollAll();
        Engine::WebRequest::Wait(5);
    }
    return true;
}

inline bool PumpUntilDone(const Engine::WebRequest& request)
{
    return PumpUntil([&] { return request.IsDone(); });
}

} // namespace NetTest
