#pragma once
// One running program per data folder. The first holds "<folder>/.lock"
// (an advisory lock the system drops when the process ends, however it
// ends) with its process id written inside; a second one is told which
// process holds it, and opens the saves read-only so it never overwrites the
// first one's newer progress.
//
// A platform without a shared file system (the browser) keeps one instance
// per origin by other means and does not use this.
#include <filesystem>
#include <string>

namespace Engine::Storage
{

class DataFolderLock
{
public:
    static constexpr const char* FileName = ".lock";

    // Tries to take the folder's lock; never blocks.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool Held() const { return fd >= 0; }
    bool HeldByAnother() const { return heldByAnother; }
    // When not held because another process has it: its id (0 when unknown).
    long HolderPid() const { return holderPid; }
    // Why the lock is not held, for the log and the player; empty when held.
    const std::string& Problem() const { return problem; }

private:
    int fd = -1;
    bool heldByAnother = false;
    long holderPid = 0;
    std::string problem;
};

} // namespace Engine::Storage
