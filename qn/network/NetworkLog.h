#pragma once
// One debug log per executed command, named after its API path, receiving the
// lines that the manager, the request and the exceptions write while that
// command runs. The logs are QNDebug logs that the log viewer does not list;
// entries are kept only while debug logging is on.
//
//     NetworkLog::Start(command);                 // a new current log
//     NetworkLog::Format("UUID: {0}", uuid);      // composite formatting
//     NetworkLog::Error("Timeout");               // "<color=red>Timeout</color>"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qn/log/QNDebug.h"

namespace QN::Network
{

class CommandBase;

class NetworkLog
{
public:
    using Log = QNDebug;

    // Starts a new log named after the command's ApiName and makes it current.
    static void Start(const CommandBase& command);
    static void Start(const std::string& apiName);

    // Each writes to the current log; nothing when there is none.
    template <class T> static void Add(const T& log)
    {
        if (Log* current = CurrentLog().get())
            current->AddLog(log);
    }
    template <class... A> static void Format(std::string_view format, const A&... logs)
    {
        if (Log* current = CurrentLog().get())
            current->AddLogFormat(format, logs...);
    }
    static void AddLine();
    template <class T> static void Error(const T& log)
    {
        if (Log* current = CurrentLog().get())
            current->AddLogError(log);
    }

    // LogName of every log since the last Clear, in order, duplicates included.
    static std::vector<std::string> LogIndexes();
    // Output of every log followed by a line break, concatenated.
    static std::string Output();
    // LogString of the first log named `logName`; empty when there is none.
    static std::string GetLog(const std::string& logName);
    static void Clear();
    // Writing logs to a file has no behaviour in the application.
    static void WriteLogsToFile(const std::string& path, bool isAdditive);

    static const Log* Current();

private:
    static std::vector<std::shared_ptr<Log>>& DebugList();
    static std::shared_ptr<Log>& CurrentLog();
};

} // namespace QN::Network
