#include "persistence/SaveDataContext.h"

#include <iostream>
#include <stdexcept>

namespace QN::SaveDataContext
{
namespace
{

Engine::PreferenceStore* boundStore = nullptr;

LogSink& Sink()
{
    static LogSink sink;
    return sink;
}

} // namespace

void SetStore(Engine::PreferenceStore* store)
{
    boundStore = store;
}

Engine::PreferenceStore& Store()
{
    if (boundStore == nullptr)
        throw std::logic_error(
            "no preference store is open for the save records (SaveDataContext::SetStore was "
            "not called at start-up)");
    return *boundStore;
}

void SetErrorLog(LogSink sink)
{
    Sink() = std::move(sink);
}

void LogError(const std::string& line)
{
    if (Sink())
        Sink()(line);
    else
        std::cerr << line << std::endl;
}

} // namespace QN::SaveDataContext
