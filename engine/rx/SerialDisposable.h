#pragma once
// Holds one replaceable disposable: setting a new one disposes the previous
// (e.g. restarting a timer). Once disposed, anything set is disposed at once.
#include "engine/rx/Disposable.h"

namespace Engine::Rx
{

class SerialDisposable final : public IDisposable
{
public:
    const Disposable& Current() const { return current; }
    void SetDisposable(Disposable next);
    void Dispose() override;
    bool IsDisposed() const override { return disposed; }

private:
    Disposable current;
    bool disposed = false;
};

} // namespace Engine::Rx
