/*
 * Keeps the bound store, the reason why none could be opened and a failure flag in variables
 * shared by these functions. SetStore or SetUnavailable has to run first; Store then returns the
 * store or throws, and FlushStore saves it and turns changes of the flag into signals.
 */
#include "qn/persistence/SaveDataContext.h"

#include <stdexcept>
#include <utility>

#include "engine/storage/PreferenceStore.h"

namespace QN::SaveDataContext
{
namespace
{

Engine::PreferenceStore* boundStore = nullptr;
std::string unavailableReason;
bool saveFailing = false;

} // namespace

void SetStore(Engine::PreferenceStore* store)
{
    boundStore = store;
    unavailableReason.clear();
    saveFailing = false;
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

Engine::Signal<const std::string&>& SaveFailed()
{
    static Engine::Signal<const std::string&> signal{"save-failed listener"};
    return signal;
}

Engine::Signal<>& SaveRecovered()
{
    static Engine::Signal<> signal{"save-recovered listener"};
    return signal;
}

bool HasFailedSave()
{
    return saveFailing;
}

bool FlushStore()
{
    // Fetched outside the try block, so an unbound store throws to the caller without counting as
    // a failed save.
    Engine::PreferenceStore& store = Store();
    if (store.IsReadOnly())
        return !store.HasUnsavedChanges();
    try
    {
        store.Save();
    }
    catch (const std::exception& e)
    {
        // The flag is set before the listeners run, so HasFailedSave already returns true inside
        // them.
        if (!std::exchange(saveFailing, true))
            SaveFailed().Emit(e.what());
        throw;
    }
    if (std::exchange(saveFailing, false))
        SaveRecovered().Emit();
    return true;
}

} // namespace QN::SaveDataContext
