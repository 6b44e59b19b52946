/*
 * Turns bundle-loading events into text lines that are kept in memory and also sent to the engine
 * console. The message methods only build their wording and end in Write, which appends to the log
 * object first and then logs under the log's name. That object is one static instance shared by
 * all callers, made on demand and used without a lock.
 */
#include "framework/assetbundle/AssetBundleLog.h"

#include "engine/core/Log.h"

namespace QN::AssetBundle
{

void AssetBundleLog::LogObject::Append(std::string_view line)
{
    output.append(line);
    output.push_back('\n');
}

AssetBundleLog::LogObject& AssetBundleLog::Debug()
{
    if (!debug)
        debug = std::make_unique<LogObject>();
    return *debug;
}

std::string AssetBundleLog::Output()
{
    return debug ? debug->Output() : std::string();
}

void AssetBundleLog::Write(std::string_view line, bool isError)
{
    Debug().Append(line);
    Engine::Log::Write(isError ? Engine::Log::Level::Error : Engine::Log::Level::Info,
                       fmt::format("[{}] {}", LogName, line));
}

void AssetBundleLog::Add(std::string_view log)
{
    Write(log, false);
}

void AssetBundleLog::Succeeded(std::string_view assetBundleName, const std::string* assetName,
                               bool isAlreadyLoaded)
{
    // fmt::runtime is needed because the format is picked while running, and fmt's compile-time
    // check accepts only constant formats.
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
    // The colour tag is part of the line, so it shows up in the kept text as well.
    if (assetName != nullptr)
        Write(fmt::format("<color=red>{0}: {1} - {2}</color>", error, assetBundleName, *assetName), true);
    else
        Write(fmt::format("<color=red>{0}: {1}</color>", error, assetBundleName), true);
}

void AssetBundleLog::Error(std::string_view log)
{
    Write(fmt::format("<color=red>{0}</color>", log), true);
}

void AssetBundleLog::AddLine()
{
    Write("----------------------------------------", false);
}

void AssetBundleLog::LogKey(std::string_view key, std::string_view log)
{
    Write(fmt::format("{0}: {1}", key, log), false);
}

void AssetBundleLog::Clear()
{
    // This destroys the object, so a reference obtained from Debug earlier must not be used
    // afterwards.
    debug.reset();
}

} // namespace QN::AssetBundle
