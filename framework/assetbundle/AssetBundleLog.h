#pragma once
// The asset-bundle framework's own named log, "QN.AssetBundle.AssetBundleLog".
// Every entry is kept in the log object's text (Output) and written to the
// engine console (red entries as errors).
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace QN::AssetBundle
{

class AssetBundleLog
{
public:
    static constexpr const char* LogName = "QN.AssetBundle.AssetBundleLog";

    // The log object: a named text log, listed in the log viewer.
    class LogObject
    {
    public:
        const std::string& Name() const { return name; }
        bool IsShowGUI() const { return true; }
        const std::string& Output() const { return output; }
        void Append(std::string_view line);

    private:
        std::string name = LogName;
        std::string output;
    };

    // The log object, created on first use.
    static LogObject& Debug();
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
    static void Write(std::string_view line, bool isError);
    static inline std::unique_ptr<LogObject> debug;
};

} // namespace QN::AssetBundle
