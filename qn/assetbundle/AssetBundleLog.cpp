/*
 * Writes the bundle framework's messages to one named log and repeats errors on the engine
 * console. Every entry passes through Debug, which creates the log object when none is current.
 * Clear only drops the pointer, so the next entry starts a fresh object while the old one lives
 * on.
 */
#include "qn/assetbundle/AssetBundleLog.h"

#include <memory>
#include <vector>

#include "engine/core/Log.h"

namespace QN::AssetBundle
{
namespace
{

// A red error entry, also on the engine console.
void Red(const std::string& text)
{
    AssetBundleLog::Debug().AddLogError(text);
    Engine::Log::Error("[{}] {}", AssetBundleLog::LogName, text);
}

} // namespace

QN::QNDebug& AssetBundleLog::Debug()
{
    if (debug == nullptr)
    {
        // The vector is allocated once and deliberately never freed, so the log objects outlive
        // all static destruction. Each use after a Clear adds another one to it.
        static auto* kept = new std::vector<std::unique_ptr<QN::QNDebug>>();
        debug = kept->emplace_back(std::make_unique<QN::QNDebug>(LogName, true)).get();
    }
    return *debug;
}

std::string AssetBundleLog::Output()
{
    return debug ? debug->Output() : std::string();
}

void AssetBundleLog::Add(std::string_view log)
{
    Debug().AddLog(log);
}

void AssetBundleLog::Succeeded(std::string_view assetBundleName, const std::string* assetName,
                               bool isAlreadyLoaded)
{
    // The format string is picked at run time, so fmt::runtime replaces the compile-time check;
    // both choices must fit the same arguments. A cached asset "Logo" in "title" gives "Load
    // Cached: title - Logo".
    if (assetName != nullptr)
        Add(fmt::format(
            fmt::runtime(isAlreadyLoaded ? "Load Cached: {0} - {1}" : "Load Succeeded: {0} - {1}"),
            assetBundleName, *assetName));
    else
        Add(fmt::format(fmt::runtime(isAlreadyLoaded ? "Load cached: {0}" : "Load Succeeded: {0}"),
                        assetBundleName));
}

void AssetBundleLog::Error(std::string_view error, std::string_view assetBundleName,
                           const std::string* assetName)
{
    if (assetName != nullptr)
        Red(fmt::format("{0}: {1} - {2}", error, assetBundleName, *assetName));
    else
        Red(fmt::format("{0}: {1}", error, assetBundleName));
}

void AssetBundleLog::Error(std::string_view log)
{
    // The text is passed as an argument and not as the format, so braces inside it are printed as
    // they are.
    Debug().AddLog(fmt::format("<color=red>{0}</color>", log));
    Engine::Log::Error("[{}] {}", LogName, log);
}

void AssetBundleLog::AddLine()
{
    Debug().AddLine();
}

void AssetBundleLog::LogKey(std::string_view key, std::string_view log)
{
    Debug().AddKey(std::string(key), log);
}

void AssetBundleLog::Clear()
{
    debug = nullptr;
}

} // namespace QN::AssetBundle
