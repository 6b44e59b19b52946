#pragma once
// A group of disposables disposed together; typically one per component,
// disposed in its OnDestroy.
#include <cstddef>
#include <vector>

#include "engine/rx/Disposable.h"

namespace Engine::Rx
{

class CompositeDisposable final : public IDisposable
{
public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() override = default; // dropping the group ends nothing, like dropping a handle

    // Adding to a disposed group disposes the item at once.
    void Add(Disposable item);
    // Removes and disposes `item`; false when it is not in the group.
    bool Remove(const Disposable& item);
    // Disposes every item and empties the group; the group stays usable.
    void Clear();
    // Disposes every item; later additions are disposed at once.
    void Dispose() override;
    bool IsDisposed() const override { return disposed; }
    std::size_t Count() const { return items.size(); }

private:
    std::vector<Disposable> items;
    bool disposed = false;
};

} // namespace Engine::Rx
