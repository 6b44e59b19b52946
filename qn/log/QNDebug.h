#pragma once
// QNDebug: the framework's named in-memory log.
//
//     QN::QNDebug::Log("boot done");                        // the basic log
//     QN::QNDebug::LogWarningFormat("retry {0}", 2);        // "<color=yellow>retry 2</color>"
//     QN::QNDebug log("user/login", false);                 // a log of one's own
//     log.AddKey("status", 200);
//
// Nothing is stored unless BasicConfig's debug flag is on; the flag is read
// anew on every adding call. Entries keep the colour tags of the text
// renderer so the log viewer can show them in colour. Main thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qn/core/format/Format.h"

namespace QN
{

class QNDebug
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::QNDebug";
    static constexpr const char* OutputLogPath = "Assets/Local";
    static constexpr const char* BasicLogName = "BasicLog";
    static constexpr const char* WarningFormat = "<color=yellow>{0}</color>";
    static constexpr const char* ErrorFormat = "<color=red>{0}</color>";
    // 57 hyphens: the separator entry.
    static constexpr const char* LineText = "---------------------------------------------------------";
    // 57 equals signs: the rule between the parts of Output.
    static constexpr const char* RuleText = "=========================================================";

    // With isShowGUI (and debug mode on) the log is listed in the LogViewer,
    // which is created if it does not exist yet.
    explicit QNDebug(std::string logName, bool isShowGUI = false);
    ~QNDebug();
    QNDebug(const QNDebug&) = delete;
    QNDebug& operator=(const QNDebug&) = delete;

    // --- the basic log -------------------------------------------------
    static QNDebug& BasicLogObject();
    // The debug flag (BasicConfig.isDebugMode), read on every call through the
    // source the framework's start-up installs (QN::Startup); false without one.
    static bool IsActiveLog();
    static void SetDebugModeSource(std::function<bool()> source);

    template <class T> static void Log(const T& log) { BasicLogObject().AddLog(log); }
    template <class T> static void LogWarning(const T& log) { BasicLogObject().AddLogWarning(log); }
    template <class T> static void LogError(const T& log) { BasicLogObject().AddLogError(log); }
    template <class... A> static void LogFormat(std::string_view format, const A&... logs)
    {
        BasicLogObject().AddLogFormat(format, logs...);
    }
    template <class... A> static void LogWarningFormat(std::string_view format, const A&... logs)
    {
        BasicLogObject().AddLogWarningFormat(format, logs...);
    }
    template <class... A> static void LogErrorFormat(std::string_view format, const A&... logs)
    {
        BasicLogObject().AddLogErrorFormat(format, logs...);
    }
    template <class T> static void LogKey(std::string key, const T& log)
    {
        BasicLogObject().AddKey(std::move(key), log);
    }
    // Writing logs to a file has no behaviour in the application.
    static void WriteLogsToFile(const std::string& path, bool isAdditive);

    // --- properties ----------------------------------------------------
    const std::string& LogName() const { return logName; }
    void SetLogName(std::string value) { logName = std::move(value); }
    const std::deque<std::string>& Logs() const { return logs; }
    void SetLogs(std::deque<std::string> value);
    // Changes whenever the entries change other than by appending (a new log,
    // Clear, SetLogs); never the same for two logs. Views that lay out the
    // entries keep their work while it stays the same.
    std::uint64_t EntriesEpoch() const { return entriesEpoch; }
    // Keyed values in the order each key was first set.
    const std::vector<std::pair<std::string, std::string>>& KeyLogs() const { return keyLogs; }

    // --- adding (no-ops while debug mode is off) -----------------------
    template <class T> void AddLog(const T& log) { AddEntry(Level::Plain, log); }
    template <class T> void AddLogWarning(const T& log) { AddEntry(Level::Warning, log); }
    template <class T> void AddLogError(const T& log) { AddEntry(Level::Error, log); }

    template <class... A> void AddLogFormat(std::string_view format, const A&... logs)
    {
        AddFormatted(Level::Plain, format, logs...);
    }
    template <class... A> void AddLogWarningFormat(std::string_view format, const A&... logs)
    {
        AddFormatted(Level::Warning, format, logs...);
    }
    template <class... A> void AddLogErrorFormat(std::string_view format, const A&... logs)
    {
        AddFormatted(Level::Error, format, logs...);
    }
    // Argument arrays built at run time.
    void AddLogFormatList(std::string_view format, std::span<const FormatArg> logs);
    void AddLogWarningFormatList(std::string_view format, std::span<const FormatArg> logs);
    void AddLogErrorFormatList(std::string_view format, std::span<const FormatArg> logs);

    template <class T> void AddKey(std::string key, const T& log)
    {
        if (IsActiveLog())
            SetKey(std::move(key), ToText(log));
    }
    void AddLine();

    // Works whatever the debug flag; the log stays registered with the viewer.
    void Clear();

    // Entries joined by "\n", oldest first, no trailing line break.
    std::string LogString() const;
    // "LogName: <name>\n", then the keyed values and the entries, each part
    // after a rule line.
    std::string Output() const;

    // The text form of a message: strings as they are (a null C string as
    // "Null"), numbers and bools as composite formatting writes them,
    // objects through their ToString().
    template <class T> static std::string ToText(const T& value)
    {
        if constexpr (std::is_pointer_v<T> && std::is_convertible_v<const T&, std::string_view>)
            return value == nullptr ? std::string("Null") : std::string(value);
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return std::string(std::string_view(value));
        else
            return Format("{0}", value);
    }

private:
    enum class Level
    {
        Plain,
        Warning,
        Error,
    };

    std::string logName;
    std::deque<std::string> logs;
    std::vector<std::pair<std::string, std::string>> keyLogs;
    std::unordered_map<std::string, std::size_t> keyIndex;
    bool registered = false;
    std::uint64_t entriesEpoch = NextEpoch();
    static std::uint64_t NextEpoch();

    template <class T> void AddEntry(Level level, const T& log)
    {
        if (IsActiveLog())
            Append(level, ToText(log));
    }

    template <class... A> void AddFormatted(Level level, std::string_view format, const A&... args)
    {
        if (!IsActiveLog())
            return;
        std::string text;
        try
        {
            text = Format(format, args...);
        }
        catch (const FormatError& e)
        {
            text = FormatFailure(format, e);
        }
        Append(level, std::move(text));
    }

    void AddFormattedList(Level level, std::string_view format, std::span<const FormatArg> args);
    static std::string FormatFailure(std::string_view format, const FormatError& error);
    void Append(Level level, std::string text);
    void SetKey(std::string key, std::string value);
};

} // namespace QN
