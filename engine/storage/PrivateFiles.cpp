/*
 * File system helpers that keep the data folder private to its owner and avoid writing through
 * symbolic links. Each public function returns an empty string on success and otherwise a message
 * naming the path. MakePrivateFolder corrects the modes of a whole tree, CreateRealFolders runs
 * CheckNoLinks before it creates folders one level at a time, and WriteFileNoFollow writes a
 * single file. Links are refused below a given base; the base itself may be one.
 */
#include "engine/storage/PrivateFiles.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Storage
{

namespace fs = std::filesystem;

namespace
{

std::string Errno(int error)
{
    return std::strerror(error);
}

// Uses lstat to look at the link itself. A path that does not exist is not a link, so checks pass
// for parts yet to be created.
bool IsLink(const fs::path& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Sets `path` to `mode` unless it already has it; links are not followed
// unless `followLink` (the data folder itself may be one).
std::string Tighten(const fs::path& path, unsigned mode, bool followLink = false)
{
    struct stat st
    {
    };
    // A path that cannot be examined, or is a link, is left alone and counts as success.
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0 || S_ISLNK(st.st_mode))
        return {};
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644
    // compares as 0644.
    if ((st.st_mode & 07777) == mode)
        return {};
    if (::fchmodat(AT_FDCWD, path.c_str(), mode, 0) != 0)
        return "cannot make " + path.string() + " private to its owner: " + Errno(errno);
    return {};
}

} // namespace

std::string MakePrivateFolder(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::exists(folder, ec))
    {
        fs::create_directories(folder, ec);
        if (ec)
            return "cannot create the data folder " + folder.string() + ": " + ec.message();
    }
    if (std::string failed = Tighten(folder, PrivateFolderMode, true); !failed.empty())
        return failed;
    // Links to folders are not descended into, as the iterator does not follow them unless asked.
    for (auto it =
             fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        // Reads the entry's own type, so links and special files match neither branch and keep
        // their modes.
        const auto type = it->symlink_status(ec).type();
        if (type == fs::file_type::directory)
        {
            if (std::string failed = Tighten(it->path(), PrivateFolderMode); !failed.empty())
                return failed;
        }
        else if (type == fs::file_type::regular)
        {
            if (std::string failed = Tighten(it->path(), PrivateFileMode); !failed.empty())
                return failed;
        }
    }
    return {};
}

std::string CheckNoLinks(const fs::path& base, const fs::path& path)
{
    // Compares the text of the paths without touching the disk: from base /a/b, the path /a/c
    // gives ../c and is refused.
    const fs::path relative = path.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..")
        return path.string() + " is not inside " + base.string();
    fs::path current = base;
    for (const auto& part : relative)
    {
        if (part == ".")
            continue;
        // Tests each level in turn: for base /d and path /d/x/y, first /d/x and then /d/x/y.
        current /= part;
        if (IsLink(current))
            return current.string() + " is a symbolic link; it is not followed";
    }
    return {};
}

std::string CreateRealFolders(const fs::path& base, const fs::path& folder)
{
    if (std::string link = CheckNoLinks(base, folder); !link.empty())
        return link;
    fs::path current = base;
    auto create = [](const fs::path& dir) -> std::string
    {
        // An existing entry is accepted at first, but the lstat below then insists on a real
        // folder, so a file or a link in its place is an error.
        if (::mkdir(dir.c_str(), PrivateFolderMode) == 0 || errno == EEXIST)
        {
            struct stat st
            {
            };
            if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return dir.string() + " is not a folder";
            return {};
        }
        return "cannot create the folder " + dir.string() + ": " + Errno(errno);
    };
    std::error_code ec;
    if (!fs::exists(base, ec))
    {
        fs::create_directories(base, ec);
        if (ec)
            return "cannot create the folder " + base.string() + ": " + ec.message();
    }
    for (const auto& part : folder.lexically_relative(base))
    {
        // When folder equals base the relative path is just ".", and nothing is created below it.
        if (part == ".")
            continue;
        current /= part;
        if (std::string failed = create(current); !failed.empty())
            return failed;
    }
    return {};
}

std::string WriteFileNoFollow(const fs::path& file, std::span<const std::uint8_t> bytes, bool durable)
{
    // O_NOFOLLOW guards the last path component only; CheckNoLinks covers the folders above it.
    // O_NONBLOCK keeps the open from hanging on a pipe that has no reader.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          PrivateFileMode);
    if (fd < 0)
    {
        const int error = errno;
        if (error == ELOOP)
            return file.string() + " is a symbolic link; it is not followed";
        return "cannot write " + file.string() + ": " + Errno(error);
    }
    struct stat st
    {
    };
    // Asks the descriptor rather than the path, so the answer is about the file actually opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return "cannot write " + file.string() + ": it is not a regular file";
    }
    std::size_t written = 0;
    while (written < bytes.size())
    {
        // write may take fewer bytes than offered: if 4 of 10 are accepted, the next call starts
        // at offset 4 with 6 left.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write that returns 0 sets no errno, so a full disk is reported in its place.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return "cannot write " + file.string() + ": " + Errno(error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (durable && ::fsync(fd) != 0)
    {
        const int error = errno;
        ::close(fd);
        return "cannot write " + file.string() + ": " + Errno(error);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0)
        return "cannot write " + file.string() + ": " + Errno(errno);
    return {};
}

} // namespace Engine::Storage
