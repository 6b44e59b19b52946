/*
 * Keeps the process-wide pointer to the store used by the save records. SetStore must run before
 * the first call to Store, and the bound store must stay alive while in use, since it is not owned
 * here.
 */
#include "persistence/SaveDataContext.h"

#include <stdexcept>

namespace QN::SaveDataContext
{
namespace
{

Engine::PreferenceStore* boundStore = nullptr;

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

} // namespace QN::SaveDataContext
