/*
 * Stores log entries and keyed values in memory and joins them into text on request. Adding calls
 * first ask a replaceable debug-mode source whether to store anything, then format the message and
 * append it with the colour tag of its level. Logs built for the GUI hand their own pointer to the
 * log viewer and take it back on destruction. Replacing or clearing the entries draws a new epoch,
 * which tells views to drop their cached layout.
 */
#include "qn/log/QNDebug.h"

#include "qn/log/LogViewer.h"

namespace QN
{

QNDebug::QNDebug(std::string logName, bool isShowGUI)
    : logName(std::move(logName))
{
    // Decided once, at construction: a log built while debug mode is off is not listed later, even
    // if the mode is switched on.
    if (IsActiveLog() && isShowGUI)
    {
        if (LogViewer* viewer = LogViewer::CreateInstance())
        {
            // The viewer keeps a raw pointer to this log, so registered must be set for the
            // destructor to withdraw it.
            viewer->Add(this);
            registered = true;
        }
    }
}

QNDebug::~QNDebug()
{
    // Instance rather than CreateInstance, so that destroying a log does not bring a viewer into
    // being. The viewer may already be gone by now.
    if (registered)
        if (LogViewer* viewer = LogViewer::Instance())
            viewer->Remove(this);
}

QNDebug& QNDebug::BasicLogObject()
{
    // Kept to the end of the process: any code may still log while others shut down.
    static QNDebug* basic = new QNDebug(BasicLogName, true);
    return *basic;
}

namespace
{

std::function<bool()>& DebugModeSource()
{
    // A local static is built on first use, so the source can be set or read during static
    // initialisation of other files.
    static std::function<bool()> source;
    return source;
}

} // namespace

bool QNDebug::IsActiveLog()
{
    const std::function<bool()>& source = DebugModeSource();
    return source && source();
}

void QNDebug::SetDebugModeSource(std::function<bool()> source)
{
    DebugModeSource() = std::move(source);
}

void QNDebug::WriteLogsToFile(const std::string&, bool) {}

void QNDebug::AddLogFormatList(std::string_view format, std::span<const FormatArg> args)
{
    AddFormattedList(Level::Plain, format, args);
}

void QNDebug::AddLogWarningFormatList(std::string_view format, std::span<const FormatArg> args)
{
    AddFormattedList(Level::Warning, format, args);
}

void QNDebug::AddLogErrorFormatList(std::string_view format, std::span<const FormatArg> args)
{
    AddFormattedList(Level::Error, format, args);
}

void QNDebug::AddFormattedList(Level level, std::string_view format, std::span<const FormatArg> args)
{
    if (!IsActiveLog())
        return;
    std::string text;
    try
    {
        text = FormatList(format, args);
    }
    catch (const FormatError& e)
    {
        text = FormatFailure(format, e);
    }
    Append(level, std::move(text));
}

std::string QNDebug::FormatFailure(std::string_view format, const FormatError& error)
{
    // The log reports no failures: keep the raw text and say why it was not formatted.
    return std::string(format) + " [not formatted: " + error.what() + "]";
}

void QNDebug::AddLine()
{
    if (IsActiveLog())
        logs.emplace_back(LineText);
}

void QNDebug::Append(Level level, std::string text)
{
    switch (level)
    {
    case Level::Plain:
        logs.push_back(std::move(text));
        break;
    case Level::Warning:
        logs.push_back("<color=yellow>" + text + "</color>");
        break;
    case Level::Error:
        logs.push_back("<color=red>" + text + "</color>");
        break;
    }
}

void QNDebug::SetKey(std::string key, std::string value)
{
    if (auto found = keyIndex.find(key); found != keyIndex.end())
    {
        // A repeated key keeps its first position: setting a, b and then a again leaves the order
        // a, b with a's new value.
        keyLogs[found->second].second = std::move(value);
        return;
    }
    // The size before the append is the index the new pair will get, so this line must come first.
    // It also copies the key, which the next line moves away.
    keyIndex.emplace(key, keyLogs.size());
    keyLogs.emplace_back(std::move(key), std::move(value));
}

std::uint64_t QNDebug::NextEpoch()
{
    // One counter serves all logs, which is what keeps their epochs distinct. The first value
    // given out is 1.
    static std::uint64_t last = 0; // main thread only, as the log
    return ++last;
}

void QNDebug::SetLogs(std::deque<std::string> value)
{
    // Works whatever the debug flag, and leaves the keyed values alone.
    logs = std::move(value);
    entriesEpoch = NextEpoch();
}

void QNDebug::Clear()
{
    entriesEpoch = NextEpoch();
    logs.clear();
    keyLogs.clear();
    // Must be emptied together with keyLogs: a leftover index would make the next SetKey of that
    // key write past the end of the vector.
    keyIndex.clear();
}

std::string QNDebug::LogString() const
{
    std::string joined;
    std::size_t size = 0;
    // Counts one line break per entry, one more than needed: "ab" and "c" reserve 5 characters for
    // the 4 of "ab\nc".
    for (const auto& entry : logs)
        size += entry.size() + 1;
    joined.reserve(size);
    bool first = true;
    for (const auto& entry : logs)
    {
        if (!first)
            joined += '\n';
        first = false;
        joined += entry;
    }
    return joined;
}

std::string QNDebug::Output() const
{
    std::string output = "LogName: " + logName + "\n";
    if (!keyLogs.empty())
    {
        output += RuleText;
        output += '\n';
        for (const auto& [key, value] : keyLogs)
        {
            output += key;
            output += ": ";
            output += value;
            output += '\n';
        }
    }
    if (!logs.empty())
    {
        output += RuleText;
        output += '\n';
        output += LogString();
    }
    return output;
}

} // namespace QN
