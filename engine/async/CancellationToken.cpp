/*
 * Keeps the callbacks of a cancellation in a state shared by its tokens and runs them, in order of
 * registration, on the first Cancel.
 */
#include "engine/async/CancellationToken.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace Engine::Async
{

void Detail::CancellationState::Cancel()
{
    if (cancelled)
    {
        return;
    }
    cancelled = true;
    // Moved out first because a callback may register or unregister on the same token, which would
    // change the list being walked. A Register made meanwhile sees the flag and runs at once.
    auto run = std::move(callbacks);
    callbacks.clear();
    for (auto& [id, callback] : run)
    {
        if (callback)
        {
            callback();
        }
    }
}

CancellationToken CancellationToken::OnDestroy(Engine::Object* owner)
{
    auto state = std::make_shared<Detail::CancellationState>();
    if (owner == nullptr || owner->IsDestroyed())
    {
        state->cancelled = true;
        return CancellationToken(state);
    }
    // The listener shares ownership of the state, so callbacks still run after the last token is
    // gone.
    owner->AddDestroyListener([state] { state->Cancel(); });
    return CancellationToken(state);
}

CancellationToken::RegistrationId CancellationToken::Register(std::function<void()> callback) const
{
    if (!state)
    {
        // Real ids start at 1, so 0 means nothing is registered and Unregister ignores it.
        return 0;
    }
    if (state->cancelled)
    {
        callback();
        return 0;
    }
    RegistrationId id = state->nextId++;
    state->callbacks.emplace_back(id, std::move(callback));
    return id;
}

void CancellationToken::Unregister(RegistrationId id) const
{
    if (!state || id == 0)
    {
        return;
    }
    auto& list = state->callbacks;
    list.erase(
        std::remove_if(list.begin(), list.end(), [id](const auto& entry) { return entry.first == id; }),
        list.end());
}

} // namespace Engine::Async
