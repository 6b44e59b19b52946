#pragma once
// One debug log per executed command, named after its API path, receiving the
// lines that the manager, the request and the exceptions write while that
// command runs. Entries are kept only while debug logging is on.
#include <memory>
#include <string>
#include <vector>

#include "framework/network/detail/DebugLog.h"

namespace QN::Network
{

class CommandBase;

class NetworkLog
{
public:
    using Log = detail::DebugLog;

    // Starts a new log named after the command's ApiName and makes it current.
    static void Start(const CommandBase& command);
    static void Start(const std::string& apiName);

    static void Add(const std::string& log);
    static void Format(const std::string& format, const std::vector<std::string>& logs);
    static void AddLine();
    static void Error(const std::string& log);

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
