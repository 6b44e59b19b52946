#pragma once
// One asynchronous load of an addressable asset, and the typed handle callers hold.
// The operation finishes in a later frame (WebRequest::PollAll drives the file
// read); loads of the same address share one operation and so one object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bundle/AssetTypes.h"

namespace Engine
{

class WebRequest;

struct AddressableOperation
{
    std::string Address;
    std::string TypeName;
    bool Done = false;
    std::string Error; // empty on success
    LoadedAsset Result;
    std::shared_ptr<WebRequest> Transfer;
    std::vector<std::function<void()>> Completed;

    float PercentComplete() const;
    void Finish();
};

template <class T> class AsyncOperationHandle
{
public:
    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<AddressableOperation> operation)
        : operation(std::move(operation))
    {
    }

    // False for a default handle and after Release.
    bool IsValid() const { return operation != nullptr; }
    bool IsDone() const { return operation && operation->Done; }
    bool Succeeded() const { return IsDone() && operation->Error.empty(); }
    float PercentComplete() const { return operation ? operation->PercentComplete() : 0.f; }
    // Names the address and what failed; empty while running or on success.
    const std::string& Error() const { return operation ? operation->Error : empty; }
    const std::string& Address() const { return operation ? operation->Address : empty; }
    std::shared_ptr<T> Result() const { return Succeeded() ? AssetTypes::As<T>(operation->Result) : nullptr; }
    // Runs when the operation is done; at once if it already is.
    void OnCompleted(std::function<void(const AsyncOperationHandle<T>&)> callback) const
    {
        if (!operation || !callback)
            return;
        AsyncOperationHandle copy = *this;
        auto run = [copy, callback = std::move(callback)] { callback(copy); };
        if (operation->Done)
            run();
        else
            operation->Completed.push_back(std::move(run));
    }

    const std::shared_ptr<AddressableOperation>& Operation() const { return operation; }
    void Invalidate() { operation.reset(); }

private:
    std::shared_ptr<AddressableOperation> operation;
    static inline const std::string empty;
};

} // namespace Engine
