#pragma once
// A fresh folder of the test's own below $TMPDIR (the system temp folder when
// it is not set), removed with everything in it when the object goes:
//
//     Engine::Testing::TempFolder folder("qn-save");
//     auto file = folder.Write("a/b.txt", "text");   // folder.Path() / "a/b.txt"
//
// mkdtemp makes the name unique and the folder private (mode 0700), so test
// processes running in parallel, other users and the leftovers of a crashed
// run never share one. The prefix only makes the name readable: characters
// other than letters, digits, '-', '_' and '.' become '-', so a test name
// such as "Cases/Broken" stays one folder.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace Engine::Testing
{

class TempFolder
{
public:
    explicit TempFolder(std::string_view prefix = "quorl-test")
    {
        std::string name;
        for (char c : prefix)
        {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '_' || c == '.';
            name += plain ? c : '-';
        }
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(),
                                    "cannot make a temporary folder " + pattern);
        path = pattern;
    }
    ~TempFolder()
    {
        if (kept)
            return;
        namespace fs = std::filesystem;
        std::error_code failed, ignored;
        fs::remove_all(path, failed);
        if (!failed)
            return;
        // A test left a folder its owner may not write (a read-only case run
        // unprivileged): the owner gets its rights back, top down, and the
        // removal is tried again.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Leaves the folder in place: a failed test's files kept for a look (the
    // test says where).
    void Keep() { kept = true; }

    // Writes `content` to `name` below the folder, making the folders between.
    std::filesystem::path Write(const std::string& name, const std::string& content) const
    {
        const auto file = path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path;
    bool kept = false;
};

} // namespace Engine::Testing
