/*
 * Brings up a data folder in a fixed order: privacy first, then the lock, then the store, which is
 * opened for writing when this process holds the lock and the folder is writable.
 */
#include "engine/storage/DataFolder.h"

#include <unistd.h>

#include "engine/storage/PrivateFiles.h"

namespace Engine
{

OpenedDataFolder OpenDataFolder(const std::filesystem::path& folder)
{
    OpenedDataFolder opened;
    // A folder that does not exist counts as writable, so that MakePrivateFolder gets the chance
    // to create it.
    const bool writable = ::access(folder.c_str(), W_OK) == 0 || ::access(folder.c_str(), F_OK) != 0;
    if (writable)
        opened.PrivacyProblem = Storage::MakePrivateFolder(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw PreferenceStoreError(PreferenceStore::FileInFolder(folder).string() +
                                   ": cannot create the folder" +
                                   (opened.PrivacyProblem.empty() ? "" : ": " + opened.PrivacyProblem));
    // Lock is declared before Store in the result, so it is destroyed after it and outlasts the
    // open database.
    opened.Lock = std::make_unique<Storage::DataFolderLock>(folder);
    const std::filesystem::path file = PreferenceStore::FileInFolder(folder);
    // Holding the lock is not enough: DataFolderLock can also lock through a read-only descriptor.
    if (opened.Lock->Held() && ::access(folder.c_str(), W_OK) == 0)
    {
        opened.Store = OpenPreferenceStore(file);
        return opened;
    }
    opened.ReadOnlyReason = opened.Lock->HeldByAnother()
                                ? opened.Lock->Problem()
                                : "the data folder " + folder.string() + " cannot be written";
    opened.Store.Store = std::make_unique<PreferenceStore>(file, PreferenceStore::Access::ReadOnly);
    return opened;
}

} // namespace Engine
