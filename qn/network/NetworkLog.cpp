/*
 * Keeps a process-wide list of command logs and a pointer to the one being written. Start creates
 * a log and enters it in both; writes go there until the next Start or Clear.
 */
#include "qn/network/NetworkLog.h"

#include "qn/network/CommandBase.h"

namespace QN::Network
{

std::vector<std::shared_ptr<NetworkLog::Log>>& NetworkLog::DebugList()
{
    // Built on first use, so code that logs during static initialisation finds the list ready.
    static std::vector<std::shared_ptr<Log>> list;
    return list;
}

std::shared_ptr<NetworkLog::Log>& NetworkLog::CurrentLog()
{
    static std::shared_ptr<Log> current;
    return current;
}

void NetworkLog::Start(const CommandBase& command)
{
    Start(command.ApiName());
}

void NetworkLog::Start(const std::string& apiName)
{
    CurrentLog() = std::make_shared<Log>(apiName, false);
    DebugList().push_back(CurrentLog());
}

void NetworkLog::AddLine()
{
    if (auto& current = CurrentLog())
        current->AddLine();
}

std::vector<std::string> NetworkLog::LogIndexes()
{
    std::vector<std::string> names;
    for (const auto& log : DebugList())
        names.push_back(log->LogName());
    return names;
}

std::string NetworkLog::Output()
{
    std::string out;
    for (const auto& log : DebugList())
        out += log->Output() + "\n";
    return out;
}

std::string NetworkLog::GetLog(const std::string& logName)
{
    // Repeated calls of one API share a name, so later logs can be read through Output but not
    // here.
    for (const auto& log : DebugList())
        if (log->LogName() == logName)
            return log->LogString();
    return {};
}

void NetworkLog::Clear()
{
    DebugList().clear();
    // Without this, writes would continue into a log that is no longer listed.
    CurrentLog().reset();
}

void NetworkLog::WriteLogsToFile(const std::string&, bool) {}

const NetworkLog::Log* NetworkLog::Current()
{
    return CurrentLog().get();
}

} // namespace QN::Network
