#pragma once
// The file-system situations the storage tests put the code in: a folder of
// its own, a small filesystem that fills up, and code run as a user without
// privileges (the suite runs as root in CI, and root ignores file modes).
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/core/TempFolder.h"

namespace StorageTest
{

// The storage tests' folders are the shared test folders.
using TempFolder = Engine::Testing::TempFolder;

// A tmpfs of `bytes` mounted on a fresh folder; Mounted() is false (with
// Why()) where mounting is not allowed, and the test then skips, saying so.
class SmallFilesystem
{
public:
    explicit SmallFilesystem(const std::filesystem::path& at, std::size_t bytes)
        : path(at)
    {
        std::filesystem::create_directories(path);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mounted = true;
        else
            why = "cannot mount a small tmpfs on " + path.string() + " (" + std::strerror(errno) +
                  "): the full-disk case needs root or CAP_SYS_ADMIN";
    }
    ~SmallFilesystem()
    {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted; }
    const std::string& Why() const { return why; }
    const std::filesystem::path& Path() const { return path; }

    // Fills the filesystem until a write fails; the filler file is returned.
    std::filesystem::path Fill() const
    {
        const auto filler = path / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const std::string block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0)
        {
        }
        const std::string byte(1, 'x');
        while (fd >= 0 && ::write(fd, byte.data(), 1) > 0)
        {
        }
        if (fd >= 0)
            ::close(fd);
        return filler;
    }

private:
    std::filesystem::path path;
    bool mounted = false;
    std::string why;
};

inline constexpr uid_t UnprivilegedId = 65534; // "nobody"

// Runs `check` in a child process as a user without privileges: as root, the
// child takes the "nobody" user after `owned` paths were given to it; as
// another user, the child simply runs. `check` returns "" on success, else
// what went wrong; that text is returned (or why the child failed).
inline std::string RunUnprivileged(const std::vector<std::filesystem::path>& owned,
                                   const std::function<std::string()>& check)
{
    const bool root = ::geteuid() == 0;
    if (root)
        for (const auto& p : owned)
            if (::lchown(p.c_str(), UnprivilegedId, UnprivilegedId) != 0)
                return "cannot give " + p.string() + " to the unprivileged user: " + std::strerror(errno);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipeFds[0]);
        std::string result;
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setgid(UnprivilegedId) != 0 || ::setuid(UnprivilegedId) != 0))
            result = std::string("cannot become the unprivileged user: ") + std::strerror(errno);
        else
            result = check();
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string result;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "the unprivileged check did not finish";
    if (root)
        for (const auto& p : owned)
            [[maybe_unused]] const int ignored = ::lchown(p.c_str(), 0, 0);
    return result;
}

} // namespace StorageTest
