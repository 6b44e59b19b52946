#include "qn/persistence/SaveDataContext.h"

#include <stdexcept>

namespace QN::SaveDataContext
{
namespace
{

Engine::PreferenceStore* boundStore = nullptr;
std::string unavailableReason;

} // namespace

void SetStore(Engine::PreferenceStore* store)
{
    boundStore = store;
    unavailableReason.clear();
}

void SetUnavailable(std::string reason)
{
    boundStore = nullptr;
    unavailableReason = std::move(reason);
}

Engine::PreferenceStore& Store()
{
    if (boundStore != nullptr)
        return *boundStore;
    if (!unavailableReason.empty())
        throw std::logic_error("the preference store could not be opened: " + unavailableReason);
    throw std::logic_error("no preference store is open for the save records");
}

} // namespace QN::SaveDataContext
