/*
 * Takes a non-blocking flock on the lock file and keeps the descriptor open for as long as the
 * object lives. A failed attempt leaves the descriptor unset and records the reason instead.
 */
#include "engine/storage/DataFolderLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/storage/PrivateFiles.h"

namespace Engine::Storage
{

namespace
{

// The zeroed last byte keeps the text terminated; "4711\n" gives 4711, an empty or unreadable file
// 0.
long ReadPid(int fd)
{
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof(buffer) - 1, 0);
    if (n <= 0)
        return 0;
    return std::strtol(buffer, nullptr, 10);
}

} // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / FileName;
    int opened = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, PrivateFileMode);
    // flock needs no write access, so an existing lock file can still be locked in a read-only
    // folder.
    if (opened < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        opened = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (opened < 0)
    {
        problem = "the data folder " + folder.string() + " cannot be locked (" + file.string() +
                  "): " + std::strerror(errno);
        return;
    }
    if (::flock(opened, LOCK_EX | LOCK_NB) != 0)
    {
        // Saved first, because ReadPid and close may overwrite errno.
        const int error = errno;
        holderPid = ReadPid(opened);
        ::close(opened);
        heldByAnother = error == EWOULDBLOCK;
        if (heldByAnother)
            problem = "the data folder " + folder.string() + " is in use by another running copy" +
                      (holderPid > 0 ? " (process " + std::to_string(holderPid) + ")" : std::string());
        else
            problem = "the data folder " + folder.string() + " cannot be locked: " + std::strerror(error);
        return;
    }
    // Held; the process id is for the one that is turned away.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or a shorter id would keep the tail of a longer one. On a read-only
    // descriptor this fails and the lock is held without an id.
    if (::ftruncate(opened, 0) == 0)
    {
        [[maybe_unused]] const ssize_t written = ::pwrite(opened, pid.data(), pid.size(), 0);
    }
    fd = opened;
}

DataFolderLock::~DataFolderLock()
{
    if (fd >= 0)
        ::close(fd); // releases the lock
}

} // namespace Engine::Storage
