#pragma once
// One-shot loads of addressable assets as streams.
//
//   AddressableAssetManager::LoadAsObservable<InitializeObjectData>(address)
//       .Subscribe([](const std::shared_ptr<InitializeObjectData>& data) { ... });
//
// The stream is cold: each subscription starts one load, which finishes on a
// later frame; it emits the asset once and completes, or fails with an
// AddressableLoadError (carrying the addressable system's reason) after
// writing "AddressablesLoadに失敗しました。 path = <path>" to the engine's error log. Handles are never
// released: assets loaded this way stay loaded for the rest of the run. Disposing the subscription before the
// load finishes drops the result.
#include <memory>
#include <string>

#include "engine/addressables/Addressables.h"
#include "engine/rx/Observable.h"
#include "quorl/assets/AddressableLoadError.h"

namespace Quorl::Common::Asset
{

class AddressableAssetManager
{
public:
    template <class T>
    static Engine::Rx::Observable<std::shared_ptr<T>> LoadAsObservable(std::string assetPath)
    {
        return Engine::Rx::Observable<std::shared_ptr<T>>(
            [assetPath](Engine::Rx::ObserverPtr<std::shared_ptr<T>> observer)
            {
                auto alive = std::make_shared<bool>(true);
                OnAddressablesLoaded<T>(std::move(observer), assetPath, alive);
                return Engine::Rx::Disposable::Create([alive] { *alive = false; });
            });
    }

    // The routine behind the stream: loads `path` and reports to `observer`
    // when the operation has finished, unless `alive` was cleared meanwhile.
    template <class T>
    static void OnAddressablesLoaded(Engine::Rx::ObserverPtr<std::shared_ptr<T>> observer,
                                     const std::string& path,
                                     std::shared_ptr<bool> alive = std::make_shared<bool>(true))
    {
        Engine::AsyncOperationHandle<T> handle = Engine::Addressables::LoadAssetAsync<T>(path);
        handle.OnCompleted(
            [observer, path, alive](const Engine::AsyncOperationHandle<T>& done)
            {
                if (!*alive)
                    return;
                if (done.Succeeded())
                {
                    observer->OnNext(done.Result());
                }
                else
                {
                    LogFailure(path);
                    observer->OnError(std::make_exception_ptr(AddressableLoadError(path, done.Error())));
                }
                observer->OnCompleted();
            });
    }

private:
    static void LogFailure(const std::string& path);
};

} // namespace Quorl::Common::Asset
