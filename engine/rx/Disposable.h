#pragma once
// Disposables: the handle that ends a subscription or releases a resource.
//
// `Disposable` is a shared, copyable handle. Dropping the handle does not end
// anything: a subscription lives until it is disposed, completes or fails.
// The empty handle stands for "nothing to dispose".
#include <functional>
#include <memory>

namespace Engine
{
class Object;
}

namespace Engine::Rx
{

class CompositeDisposable;

class IDisposable
{
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
    virtual bool IsDisposed() const = 0;
};

class Disposable
{
public:
    Disposable() = default;
    explicit Disposable(std::shared_ptr<IDisposable> target)
        : target(std::move(target))
    {
    }

    // Runs `onDispose` on the first Dispose() only.
    static Disposable Create(std::function<void()> onDispose);

    void Dispose() const
    {
        if (target)
        {
            target->Dispose();
        }
    }
    // True for the empty handle and once the target has been disposed.
    bool IsDisposed() const { return !target || target->IsDisposed(); }
    explicit operator bool() const { return static_cast<bool>(target); }
    const std::shared_ptr<IDisposable>& Get() const { return target; }

    // Disposed together with `group` (at once if the group is already disposed).
    const Disposable& AddTo(CompositeDisposable& group) const;
    // Disposed when `owner` (a component or a scene object) is destroyed; at
    // once if it is null or already destroyed.
    const Disposable& AddTo(Engine::Object* owner) const;

private:
    std::shared_ptr<IDisposable> target;
};

// Runs an action once, on the first Dispose().
class ActionDisposable final : public IDisposable
{
public:
    explicit ActionDisposable(std::function<void()> action)
        : action(std::move(action))
    {
    }
    void Dispose() override;
    bool IsDisposed() const override { return disposed; }

private:
    std::function<void()> action;
    bool disposed = false;
};

// Holds one disposable that may be set after the holder was disposed (the
// subscription of a source that finished while it was being subscribed):
// setting it then disposes it at once.
class SingleAssignmentDisposable final : public IDisposable
{
public:
    void Set(Disposable d);
    void Dispose() override;
    bool IsDisposed() const override { return disposed; }

private:
    Disposable current;
    bool disposed = false;
};

} // namespace Engine::Rx
