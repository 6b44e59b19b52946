/*
 * Keeps one process-wide catalogue and a table of counted loads keyed by address. A load is
 * checked against the catalogue, then joins the operation already in the table or starts a file
 * transfer whose callback decodes the bytes and finishes the operation. Refused requests get an
 * operation that is done at once and stays out of the table, so releasing one changes no count.
 * Initialize has to succeed before a load can, and it drops what was loaded earlier.
 */
#include "engine/addressables/Addressables.h"

#include <map>
#include <optional>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"

namespace Engine
{

namespace
{

// The entry exists from the start of the transfer, so a second request made while the file is
// still being read joins the first.
struct LoadedEntry
{
    std::shared_ptr<AddressableOperation> Operation;
    int Count = 0;
};

struct State
{
    std::optional<AddressableCatalog> Catalog;
    std::map<std::string, LoadedEntry, std::less<>> Loaded;
};

State& Current()
{
    static State state;
    return state;
}

// The result is not put in Loaded, so ReleaseOperation finds no match for it and leaves the count
// of a good load of the same address alone.
std::shared_ptr<AddressableOperation> Failed(const std::string& address, const std::string& typeName,
                                             std::string error)
{
    auto operation = std::make_shared<AddressableOperation>();
    operation->Address = address;
    operation->TypeName = typeName;
    operation->Error = std::move(error);
    operation->Done = true;
    return operation;
}

} // namespace

float AddressableOperation::PercentComplete() const
{
    if (Done)
        return 1.f;
    return Transfer ? Transfer->DownloadProgress() : 0.f;
}

// Done and Transfer are settled before the callbacks run, so a callback that releases a freshly
// loaded operation finds no transfer to abort.
void AddressableOperation::Finish()
{
    Done = true;
    Transfer.reset();
    // Moved to a local so that a callback registering another one does not change the list being
    // walked.
    auto callbacks = std::move(Completed);
    Completed.clear();
    for (auto& callback : callbacks)
    {
        try
        {
            callback();
        }
        catch (const std::exception& e)
        {
            // The loop goes on after a std::exception, so the remaining callbacks still run.
            Log::Error("addressable load '{}': completion callback failed: {}", Address, e.what());
        }
    }
}

std::string Addressables::Initialize(const std::filesystem::path& folder)
{
    Shutdown();
    std::string error;
    Current().Catalog = AddressableCatalog::Load(folder / "catalog.json", error);
    return error;
}

bool Addressables::IsInitialized()
{
    return Current().Catalog.has_value();
}

// The pointer refers into the shared state and is good until the next Initialize or Shutdown.
const AddressableCatalog* Addressables::Catalog()
{
    auto& catalog = Current().Catalog;
    return catalog ? &*catalog : nullptr;
}

std::shared_ptr<AddressableOperation> Addressables::Load(const std::string& address,
                                                         const std::string& typeName)
{
    auto& state = Current();
    if (!state.Catalog)
        return Failed(address, typeName,
                      "address '" + address + "' cannot be loaded: the addressable catalogue is not loaded");
    const auto* entry = state.Catalog->Find(address);
    if (!entry)
        return Failed(address, typeName, "address '" + address + "' is not in the addressable catalogue");
    // LoadAssetAsync passes an empty name for a type without a registered one; that is refused
    // whatever the entry holds.
    if (typeName.empty() || typeName != entry->Type)
        return Failed(address, typeName,
                      "address '" + address + "' holds a " + entry->Type + ", asked for " +
                          (typeName.empty() ? std::string("an unregistered type") : "a " + typeName));

    // The type was checked above, so a joined operation has the type asked for. Two loads of one
    // address give Count 2 and need two releases.
    if (auto it = state.Loaded.find(address); it != state.Loaded.end())
    {
        ++it->second.Count;
        return it->second.Operation;
    }
    std::string error;
    const auto file = state.Catalog->ResolveFile(*entry, error);
    if (!file)
        return Failed(address, typeName, error);

    auto operation = std::make_shared<AddressableOperation>();
    operation->Address = address;
    operation->TypeName = typeName;
    // Entered before Send, because the completion callback looks the entry up to remove it after a
    // failure.
    state.Loaded[address] = {operation, 1};

    // Copied because `entry` points into the catalogue, while the callback runs later.
    const std::string fileName = entry->File;
    const std::string origin = file->string();
    operation->Transfer = WebRequest::Get(WebRequest::FileUrl(origin));
    // The operation owns the transfer, which holds the callback; a shared pointer captured here
    // would close an ownership cycle.
    std::weak_ptr<AddressableOperation> weak = operation;
    operation->Transfer->OnCompleted(
        [weak, fileName, origin](WebRequest& request)
        {
            auto op = weak.lock();
            if (!op)
                return;
            if (!request.Error().empty())
                op->Error = "address '" + op->Address + "': file '" + fileName +
                            "' could not be read: " + request.Error();
            else
            {
                const auto bytes = request.TakeBody();
                try
                {
                    op->Result = AssetTypes::Decode({op->Address, op->TypeName, bytes, origin});
                }
                catch (const std::exception& e)
                {
                    op->Error = "address '" + op->Address + "': " + e.what();
                }
            }
            if (!op->Error.empty())
            {
                // A failed load is not kept: the next load of the address tries again.
                auto& loaded = Current().Loaded;
                // The address may belong to a newer load by now, so the operation is compared too.
                // Erasing before Finish lets a completion callback ask again and start a new
                // transfer.
                if (auto it = loaded.find(op->Address); it != loaded.end() && it->second.Operation == op)
                    loaded.erase(it);
            }
            op->Finish();
        });
    operation->Transfer->Send();
    return operation;
}

void Addressables::ReleaseOperation(const std::shared_ptr<AddressableOperation>& operation)
{
    auto& loaded = Current().Loaded;
    auto it = loaded.find(operation->Address);
    // A handle to a failed or forgotten load ends here without touching a newer entry for its
    // address.
    if (it == loaded.end() || it->second.Operation != operation)
        return;
    if (--it->second.Count > 0)
        return;
    // A transfer still present means the load is running. Its callback is removed before the abort
    // so the lambda from Load cannot run; the operation is finished here with an error instead,
    // and its waiting callbacks are told. The local copy keeps the transfer alive while Finish
    // resets the member.
    if (auto transfer = operation->Transfer)
    {
        transfer->OnCompleted({});
        transfer->Abort();
        operation->Error = "address '" + operation->Address + "': load released before it finished";
        operation->Finish();
    }
    loaded.erase(it);
}

int Addressables::ReferenceCount(const std::string& address)
{
    const auto& loaded = Current().Loaded;
    const auto it = loaded.find(address);
    return it == loaded.end() ? 0 : it->second.Count;
}

void Addressables::Shutdown()
{
    auto& state = Current();
    // Callbacks are removed before each abort because the one set in Load may erase from the table
    // being walked here.
    for (auto& [address, entry] : state.Loaded)
        if (auto transfer = entry.Operation->Transfer)
        {
            transfer->OnCompleted({});
            transfer->Abort();
        }
    state.Loaded.clear();
    state.Catalog.reset();
}

} // namespace Engine
