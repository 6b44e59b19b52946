#pragma once
// Opening the application's preference store so that a damaged one never
// stops the game and is never lost: a file that is there but cannot be read
// as a store (damaged, truncated, another kind of file, a folder in its
// place) is moved aside byte for byte, with its SQLite side files, and a
// fresh store takes its place.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/PreferenceStore.h"

namespace Engine
{

struct OpenedPreferenceStore
{
    std::unique_ptr<PreferenceStore> Store;
    // Set when a damaged store was moved aside: where it is kept now
    // ("<name>.damaged", then "<name>.damaged.2", …; its -wal, -shm and
    // -journal files beside it under the same name) and why it could not be read.
    std::filesystem::path KeptAs;
    std::string Cause;
};

// Throws PreferenceStoreError when no store can be opened: the file cannot be
// reached (no permission, an unreachable folder), the damaged one cannot be
// moved, or the fresh one fails too.
OpenedPreferenceStore OpenPreferenceStore(const std::filesystem::path& file);

} // namespace Engine
