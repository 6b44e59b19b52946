/*
 * Owns a list of disposable handles and ends them together. Clear empties the list for reuse,
 * while Dispose also sets a flag that makes Add dispose newcomers at once.
 */
#include "engine/rx/CompositeDisposable.h"

#include <algorithm>

namespace Engine::Rx
{

void CompositeDisposable::Add(Disposable item)
{
    if (!item)
    {
        return;
    }
    if (disposed)
    {
        item.Dispose();
        return;
    }
    items.push_back(std::move(item));
}

bool CompositeDisposable::Remove(const Disposable& item)
{
    // Handles match when they share the same target, so any copy will do.
    auto it =
        std::find_if(items.begin(), items.end(), [&](const Disposable& d) { return d.Get() == item.Get(); });
    if (it == items.end())
    {
        return false;
    }
    // Taken out before disposal, so a callback that changes this group cannot invalidate the
    // iterator.
    Disposable removed = std::move(*it);
    items.erase(it);
    removed.Dispose();
    return true;
}

void CompositeDisposable::Clear()
{
    // Items disposed here may add to or remove from this group: work on a copy.
    auto current = std::move(items);
    items.clear();
    for (auto& d : current)
    {
        d.Dispose();
    }
}

void CompositeDisposable::Dispose()
{
    if (disposed)
    {
        return;
    }
    disposed = true;
    Clear();
}

} // namespace Engine::Rx
