#pragma once
// A named in-memory log with plain, warning, error and separator entries,
// recording only while debug logging is on. Serves the per-command network
// logs and the basic log that the network client reports to.
#include <string>
#include <vector>

namespace QN::Network::detail
{

class DebugLog
{
public:
    explicit DebugLog(std::string logName)
        : logName(std::move(logName))
    {
    }

    // Whether entries are recorded at all: BasicConfig's debug mode, read anew
    // on every call (off when the configuration cannot be read).
    static bool IsActiveLog();
    // The shared basic log, named "BasicLog".
    static DebugLog& Basic();

    const std::string& LogName() const { return logName; }
    const std::vector<std::string>& Logs() const { return logs; }

    void AddLog(const std::string& log);
    void AddLogWarning(const std::string& log);
    void AddLogError(const std::string& log);
    void AddLogFormat(const std::string& format, const std::vector<std::string>& args);
    void AddLine();
    void Clear() { logs.clear(); }

    // Entries joined by "\n", no trailing line break.
    std::string LogString() const;
    // "LogName: {name}\n", then a rule line and LogString when there are entries.
    std::string Output() const;

    // Composite formatting with "{0}", "{1}" … placeholders.
    static std::string Format(const std::string& format, const std::vector<std::string>& args);

private:
    std::string logName;
    std::vector<std::string> logs;
};

} // namespace QN::Network::detail
