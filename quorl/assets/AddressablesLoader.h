#pragma once
// A loader of addressable assets that remembers what it loaded and counts
// references, so callers can release an asset once nobody needs it:
//
//   auto world = co_await AddressablesLoader::Instance()->LoadAsset<Engine::Prefab>(this,
//   "Prefabs/Worlds/World012");
//   ...
//   AddressablesLoader::Instance()->Release("Prefabs/Worlds/World012");
//
// A load is a task that finishes on a later frame. Every load
// issues a new request to the addressable system, also for an address
// already remembered; only the first object per address is remembered, and
// each finished load adds one reference. A failed or cancelled load (its
// subscription disposed, or its owner destroyed first) takes no reference and
// leaves both maps as they were; a failed one fails its task with
// AddressableLoadError. Templates (prefabs) are loaded as the
// template itself; callers instantiate them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/addressables/Addressables.h"
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Object.h"
#include "qn/core/SingletonClass.h"
#include "quorl/assets/AddressableLoadError.h"

namespace Quorl::Common
{

class AddressablesLoader : public QN::SingletonClass<AddressablesLoader>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::Common::AddressablesLoader";

    AddressablesLoader() = default;

    // The load stops (the task is cancelled) when `lifeObj` is destroyed first.
    template <class T>
    Engine::Async::Task<std::shared_ptr<T>> LoadAsset(Engine::Object* lifeObj, std::string resourceName);
    // The load stops when `token` is cancelled first.
    template <class T>
    Engine::Async::Task<std::shared_ptr<T>> LoadAsset(std::string resourceName,
                                                      Engine::Async::CancellationToken token);

    // Count + 1 (a missing entry starts at 0).
    void IncrementReferenceCount(const std::string& resourceName);
    // Drops one reference and releases the asset when none is left; forced,
    // releases at once and leaves the counter as it is.
    void Release(const std::string& resourceName, bool isForceRelease = false);
    // Releases every remembered object and empties both maps.
    void ReleaseAll();
    // "[LoadedData]\n<address>\n...\n[ReferenceCount]\n<address> : <count>\n..."
    std::string GetDebugLogs() const;

    bool IsLoaded(const std::string& resourceName) const { return loadedDict.contains(resourceName); }
    // Nullopt when the address has no counter.
    std::optional<int> ReferenceCount(const std::string& resourceName) const;

protected:
    // The first object obtained for each address.
    std::map<std::string, std::shared_ptr<void>> loadedDict;
    // Loads minus releases per address.
    std::map<std::string, int> referenceCounterDict;

private:
    // Remembers a finished load: its object if the address has none yet, and
    // the release of its handle, run when the address is released.
    void Remember(const std::string& resourceName, std::shared_ptr<void> object,
                  std::function<void()> release);
    void ReleaseObject(const std::string& resourceName);
    template <class T> Engine::Async::Task<std::shared_ptr<T>> Load(std::string resourceName);

    std::map<std::string, std::vector<std::function<void()>>> handleReleases;
};

template <class T>
Engine::Async::Task<std::shared_ptr<T>> AddressablesLoader::LoadAsset(Engine::Object* lifeObj,
                                                                      std::string resourceName)
{
    return LoadAsset<T>(std::move(resourceName), Engine::Async::CancellationToken::OnDestroy(lifeObj));
}

template <class T>
Engine::Async::Task<std::shared_ptr<T>> AddressablesLoader::LoadAsset(std::string resourceName,
                                                                      Engine::Async::CancellationToken token)
{
    auto task = Load<T>(std::move(resourceName));
    task.WithCancellation(token);
    return task;
}

template <class T> Engine::Async::Task<std::shared_ptr<T>> AddressablesLoader::Load(std::string resourceName)
{
    // Hands the request back unless the load is taken (a failure, or the
    // coroutine destroyed at its wait by a cancellation).
    struct Request
    {
        Engine::AsyncOperationHandle<T> handle;
        bool taken = false;
        ~Request()
        {
            if (!taken)
                Engine::Addressables::Release(handle);
        }
    };
    Request request{Engine::Addressables::LoadAssetAsync<T>(resourceName)};
    co_await request.handle;
    if (!request.handle.Succeeded())
        throw AddressableLoadError(resourceName, request.handle.Error());
    std::shared_ptr<T> result = request.handle.Result();
    request.taken = true;
    Remember(resourceName, result,
             [handle = request.handle]() mutable { Engine::Addressables::Release(handle); });
    IncrementReferenceCount(resourceName);
    co_return result;
}

} // namespace Quorl::Common
