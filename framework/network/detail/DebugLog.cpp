/*
 * Keeps log entries as finished strings in memory and joins them into text on request. Each adding
 * method asks IsActiveLog first, so an entry offered while debug mode is off is dropped for good,
 * while entries already held stay readable. Severity survives only as the colour tags wrapped
 * around warning and error text.
 */
#include "framework/network/detail/DebugLog.h"

#include "app/config/BasicConfig.h"

namespace QN::Network::detail
{

bool DebugLog::IsActiveLog()
{
    try
    {
        const BasicConfig* config = BasicConfig::Instance();
        // A missing configuration counts as debug mode off, the same answer as a failed read.
        return config != nullptr && config->IsDebugMode();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

DebugLog& DebugLog::Basic()
{
    static DebugLog basic("BasicLog");
    return basic;
}

void DebugLog::AddLog(const std::string& log)
{
    if (IsActiveLog())
        logs.push_back(log);
}

void DebugLog::AddLogWarning(const std::string& log)
{
    if (IsActiveLog())
        logs.push_back("<color=yellow>" + log + "</color>");
}

void DebugLog::AddLogError(const std::string& log)
{
    if (IsActiveLog())
        logs.push_back("<color=red>" + log + "</color>");
}

void DebugLog::AddLogFormat(const std::string& format, const std::vector<std::string>& args)
{
    if (IsActiveLog())
        logs.push_back(Format(format, args));
}

void DebugLog::AddLine()
{
    if (IsActiveLog())
        logs.emplace_back(57, '-');
}

std::string DebugLog::LogString() const
{
    std::string out;
    for (std::size_t i = 0; i < logs.size(); ++i)
    {
        // The separator goes before every entry but the first, so entries "a" and "b" give "a\nb".
        if (i > 0)
            out += '\n';
        out += logs[i];
    }
    return out;
}

std::string DebugLog::Output() const
{
    std::string out = "LogName: " + logName + "\n";
    if (!logs.empty())
        out += std::string(57, '=') + "\n" + LogString();
    return out;
}

std::string DebugLog::Format(const std::string& format, const std::vector<std::string>& args)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        // A placeholder is replaced only when its braces hold nothing but digits and the index has
        // an argument. Otherwise the brace is copied as plain text and scanning goes on: with the
        // single argument "x", "{0}-{1}" becomes "x-{1}".
        if (format[i] == '{')
        {
            const std::size_t close = format.find('}', i);
            if (close != std::string::npos)
            {
                const std::string index = format.substr(i + 1, close - i - 1);
                if (!index.empty() && index.find_first_not_of("0123456789") == std::string::npos)
                {
                    const std::size_t n = std::stoul(index);
                    if (n < args.size())
                    {
                        out += args[n];
                        // Moves to the closing brace; the loop's own increment then steps past it.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += format[i];
    }
    return out;
}

} // namespace QN::Network::detail
