#pragma once
// The asset-bundle framework's own named log, "QN.AssetBundle.AssetBundleLog".
// Entries go to a QNDebug log of that name (stored only in debug mode and
// listed in the log viewer); red entries are also written to the engine console.
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "qn/log/QNDebug.h"

namespace QN::AssetBundle
{

class AssetBundleLog
{
public:
    static constexpr const char* LogName = "QN.AssetBundle.AssetBundleLog";

    // The log object, created on first use.
    static QN::QNDebug& Debug();
    // The log text; empty when no log object exists (does not create one).
    static std::string Output();

    static void Add(std::string_view log);
    template <class... Args> static void Format(fmt::format_string<Args...> format, Args&&... logs)
    {
        Add(fmt::format(format, std::forward<Args>(logs)...));
    }
    // "Load Succeeded: …" or "Load Cached: …" / "Load cached: …".
    static void Succeeded(std::string_view assetBundleName, const std::string* assetName,
                          bool isAlreadyLoaded);
    // Red "{error}: {bundle} - {asset}", or "{error}: {bundle}" without an asset name.
    static void Error(std::string_view error, std::string_view assetBundleName, const std::string* assetName);
    static void Error(std::string_view log);
    static void AddLine();
    static void LogKey(std::string_view key, std::string_view log);
    // Forgets the log object; the next use creates a new one.
    static void Clear();

private:
    // Log objects are never destroyed: one that Clear forgets stays listed in
    // the log viewer, and none may unregister after the viewer is gone at exit.
    static inline QN::QNDebug* debug = nullptr;
};

} // namespace QN::AssetBundle
