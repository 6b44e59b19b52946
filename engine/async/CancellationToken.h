#pragma once
// Cancellation for tasks: a token is cancelled once (by its source, or when
// the object it was made for is destroyed) and then runs its callbacks.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine
{
class Object;
}

namespace Engine::Async
{

namespace Detail
{
struct CancellationState
{
    bool cancelled = false;
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;

    void Cancel();
};
} // namespace Detail

class CancellationToken
{
public:
    using RegistrationId = std::uint64_t;

    // The empty token is never cancelled.
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<Detail::CancellationState> state)
        : state(std::move(state))
    {
    }

    // Cancelled when `owner` (a component or a scene object) is destroyed;
    // already cancelled for a null or destroyed owner.
    static CancellationToken OnDestroy(Engine::Object* owner);

    bool IsCancellationRequested() const { return state && state->cancelled; }
    bool CanBeCanceled() const { return static_cast<bool>(state); }

    // Runs `callback` on cancellation (at once, returning 0, if already cancelled).
    RegistrationId Register(std::function<void()> callback) const;
    void Unregister(RegistrationId id) const;

private:
    std::shared_ptr<Detail::CancellationState> state;
};

class CancellationSource
{
public:
    CancellationSource()
        : state(std::make_shared<Detail::CancellationState>())
    {
    }
    CancellationToken Token() const { return CancellationToken(state); }
    void Cancel() { state->Cancel(); }
    bool IsCancellationRequested() const { return state->cancelled; }

private:
    std::shared_ptr<Detail::CancellationState> state;
};

} // namespace Engine::Async
