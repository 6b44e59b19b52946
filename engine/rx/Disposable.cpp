/*
 * Implements the handle's helpers and two targets that act once. Both set their flag and empty
 * their member before running foreign code, so a nested Dispose returns at once.
 */
#include "engine/rx/Disposable.h"

#include "engine/rx/CompositeDisposable.h"

namespace Engine::Rx
{

Disposable Disposable::Create(std::function<void()> onDispose)
{
    return Disposable(std::make_shared<ActionDisposable>(std::move(onDispose)));
}

const Disposable& Disposable::AddTo(CompositeDisposable& group) const
{
    group.Add(*this);
    return *this;
}

void ActionDisposable::Dispose()
{
    if (disposed)
    {
        return;
    }
    disposed = true;
    // Moved to a local, so whatever the action captured is released when this call ends.
    auto run = std::move(action);
    action = nullptr;
    if (run)
    {
        run();
    }
}

void SingleAssignmentDisposable::Set(Disposable d)
{
    if (disposed)
    {
        // Disposal came first, so the late arrival is ended instead of stored.
        d.Dispose();
        return;
    }
    current = std::move(d);
}

void SingleAssignmentDisposable::Dispose()
{
    if (disposed)
    {
        return;
    }
    disposed = true;
    auto d = std::move(current);
    current = {};
    d.Dispose();
}

} // namespace Engine::Rx
