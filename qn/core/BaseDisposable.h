#pragma once
// BaseDisposable: base of objects that own releasable resources.
//
// Dispose() runs at most once: it sets `disposed`, then runs
// DisposeUnmanaged() and DisposeManaged(). An object destroyed without having
// been disposed runs only DisposeUnmanaged().
//
// C++ destroys the derived part before the base destructor runs, so the base
// destructor cannot call an override. Create such objects through
// MakeDisposable / MakeSharedDisposable, which wrap the type in
// DisposingOnDestruction<T>: its destructor runs the destruction path while the
// derived part is still alive. A type that is created otherwise calls
// DisposeOnDestruction() from its own destructor.
#include <memory>
#include <type_traits>
#include <utility>

namespace QN
{

class BaseDisposable
{
public:
    virtual ~BaseDisposable() = default;
    BaseDisposable(const BaseDisposable&) = delete;
    BaseDisposable& operator=(const BaseDisposable&) = delete;

    virtual void Dispose();
    bool IsDisposed() const { return disposed; }

protected:
    BaseDisposable() = default;

    // Releases what is not owned by other objects (handles, native memory).
    virtual void DisposeUnmanaged() {}
    // Releases owned objects; runs only on an explicit Dispose().
    virtual void DisposeManaged() {}
    // The destruction path: DisposeUnmanaged() only, if not yet disposed.
    // Exceptions are logged, never let out of a destructor.
    void DisposeOnDestruction() noexcept;

    bool disposed = false;
};

// T with the destruction path wired into its destructor.
template <class T> class DisposingOnDestruction final : public T
{
    static_assert(std::is_base_of_v<BaseDisposable, T>, "DisposingOnDestruction needs a BaseDisposable");
    static_assert(!std::is_final_v<T>, "a final type calls DisposeOnDestruction() in its own destructor");

public:
    using T::T;
    ~DisposingOnDestruction() override { this->DisposeOnDestruction(); }
};

template <class T, class... A> std::unique_ptr<T> MakeDisposable(A&&... args)
{
    return std::make_unique<DisposingOnDestruction<T>>(std::forward<A>(args)...);
}

template <class T, class... A> std::shared_ptr<T> MakeSharedDisposable(A&&... args)
{
    return std::make_shared<DisposingOnDestruction<T>>(std::forward<A>(args)...);
}

} // namespace QN
