#pragma once
// Shared pieces of the network tests: a served temp folder and a frame pump.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "engine/net/WebRequest.h"
#include "tools/assetserver/AssetServer.h"

namespace NetTest
{

// A fresh folder below the system temp folder, removed with the object.
class TempFolder
{
public:
    TempFolder()
    {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() /
               ("quorl-net-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path Write(const std::string& name, const std::string& content) const
    {
        const auto file = path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path;
};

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
