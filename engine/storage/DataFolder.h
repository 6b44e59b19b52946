#pragma once
// Opening the application's data folder on the desktop: the folder made
// owner-only (existing files tightened), its lock taken, and its preference
// store opened for writing, a damaged store set aside. When another running
// copy holds the lock, or the folder cannot be written, the store is opened
// read-only instead: this copy plays on, and saves nothing.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/DataFolderLock.h"
#include "engine/storage/StoreRecovery.h"

namespace Engine
{

struct OpenedDataFolder
{
    std::unique_ptr<Storage::DataFolderLock> Lock;
    // The store (read-only when ReadOnlyReason is set), and what happened to a damaged one.
    OpenedPreferenceStore Store;
    // Why nothing will be saved (another copy holds the folder, the folder
    // cannot be written); empty when the store is writable.
    std::string ReadOnlyReason;
    // Making the folder private failed (it is still used); empty when it worked.
    std::string PrivacyProblem;
};

// Throws PreferenceStoreError when no store can be opened at all.
OpenedDataFolder OpenDataFolder(const std::filesystem::path& folder);

} // namespace Engine
