#pragma once
// Loading assets by address from the addressable catalogue.
//
// Initialize(folder) reads <folder>/catalog.json (content/Addressables in a
// build). LoadAssetAsync<T>(address) returns a handle whose operation finishes
// in a later frame; loads of one address share the same object and are counted,
// and Release(handle) drops one count. When the count reaches zero the
// catalogue forgets the object (holders of its shared_ptr keep it alive). A
// missing address, a type other than the catalogue's or an unreadable file fail
// that load only, with a message naming the address and the file.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/addressables/AddressableCatalog.h"
#include "engine/addressables/AddressableOperation.h"

namespace Engine
{

class Addressables
{
public:
    // Returns an error text, empty on success. Forgets earlier loads.
    static std::string Initialize(const std::filesystem::path& folder);
    static bool IsInitialized();
    static const AddressableCatalog* Catalog();

    template <class T> static AsyncOperationHandle<T> LoadAssetAsync(const std::string& address)
    {
        const auto type = AssetTypes::NameOf<T>();
        return AsyncOperationHandle<T>(Load(address, type ? *type : std::string()));
    }

    // Drops the handle's count; the handle becomes invalid. Releasing an invalid handle does nothing.
    template <class T> static void Release(AsyncOperationHandle<T>& handle)
    {
        if (handle.IsValid())
            ReleaseOperation(handle.Operation());
        handle.Invalidate();
    }

    // How many loads minus releases an address has (0 when not loaded).
    static int ReferenceCount(const std::string& address);
    // Forgets every loaded object and the catalogue.
    static void Shutdown();

private:
    static std::shared_ptr<AddressableOperation> Load(const std::string& address,
                                                      const std::string& typeName);
    static void ReleaseOperation(const std::shared_ptr<AddressableOperation>& operation);
};

} // namespace Engine
