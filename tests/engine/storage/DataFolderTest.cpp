// The data folder on the desktop: one writer at a time, owner-only modes, a
// read-only folder read as it is, and a full disk that loses nothing.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/DataFolder.h"
#include "engine/storage/PrivateFiles.h"
#include "tests/engine/storage/FileSystemCases.h"

namespace
{

namespace fs = std::filesystem;
using Engine::PreferenceStore;

unsigned ModeOf(const fs::path& p)
{
    struct stat st
    {
    };
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void WriteStore(const fs::path& folder, const std::string& key, const std::string& value)
{
    PreferenceStore store(PreferenceStore::FileInFolder(folder));
    store.SetString(key, value);
    store.Save();
}

// A second opener is turned away from writing: it names the process that has
// the folder, reads what is there, and never overwrites the first one's newer
// progress. Once the first closes, the folder is writable again.
TEST(DataFolderTest, SecondOpenerIsReadOnlyAndNamesTheHolder)
{
    StorageTest::TempFolder temp;
    const fs::path folder = temp.Path() / "data";
    WriteStore(folder, "stage", "3");

    auto first = Engine::OpenDataFolder(folder);
    ASSERT_TRUE(first.ReadOnlyReason.empty()) << first.ReadOnlyReason;
    first.Store.Store->SetString("stage", "7");
    first.Store.Store->Save();

    auto second = Engine::OpenDataFolder(folder);
    EXPECT_TRUE(second.Store.Store->IsReadOnly());
    EXPECT_NE(second.ReadOnlyReason.find("process " + std::to_string(::getpid())), std::string::npos)
        << second.ReadOnlyReason;
    EXPECT_EQ(second.Store.Store->GetString("stage"), "7");
    second.Store.Store->SetString("stage", "4");
    EXPECT_THROW(second.Store.Store->Save(), Engine::PreferenceStoreError);

    second = {};
    first = {};
    auto third = Engine::OpenDataFolder(folder);
    EXPECT_TRUE(third.ReadOnlyReason.empty()) << third.ReadOnlyReason;
    EXPECT_EQ(third.Store.Store->GetString("stage"), "7");
}

// The lock is the process's: another process is told this one's id, and the
// lock goes when the holder dies, however it dies.
TEST(DataFolderTest, LockNamesAnotherProcessAndDiesWithIt)
{
    StorageTest::TempFolder temp;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0)
    {
        Engine::Storage::DataFolderLock lock(temp.Path());
        const char ok = lock.Held() ? '1' : '0';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    {
        Engine::Storage::DataFolderLock lock(temp.Path());
        EXPECT_FALSE(lock.Held());
        EXPECT_TRUE(lock.HeldByAnother());
        EXPECT_EQ(lock.HolderPid(), holder);
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    Engine::Storage::DataFolderLock lock(temp.Path());
    EXPECT_TRUE(lock.Held()) << lock.Problem();
    ::close(ready[0]);
    ::close(ready[1]);
}

// Opening tightens what is there and creates what is new owner-only.
TEST(DataFolderTest, FolderAndFilesBecomeOwnerOnly)
{
    StorageTest::TempFolder temp;
    const fs::path folder = temp.Path() / "data";
    WriteStore(folder, "k", "v");
    fs::create_directories(folder / "BundleCache" / "abc");
    std::ofstream(folder / "BundleCache" / "abc" / "address.txt") << "x";
    const fs::path outside = temp.Path() / "outside.txt";
    std::ofstream(outside) << "not ours";
    fs::permissions(outside, fs::perms(0644));
    fs::create_symlink(outside, folder / "link");
    for (const auto& p : {folder, folder / "BundleCache", folder / "BundleCache" / "abc"})
        fs::permissions(p, fs::perms(0755));
    for (const auto& p : {folder / "prefs.sqlite", folder / "BundleCache" / "abc" / "address.txt"})
        fs::permissions(p, fs::perms(0644));

    auto opened = Engine::OpenDataFolder(folder);
    EXPECT_TRUE(opened.PrivacyProblem.empty()) << opened.PrivacyProblem;
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder / "BundleCache" / "abc"), 0700u);
    EXPECT_EQ(ModeOf(folder / "prefs.sqlite"), 0600u);
    EXPECT_EQ(ModeOf(folder / "BundleCache" / "abc" / "address.txt"), 0600u);
    EXPECT_EQ(ModeOf(outside), 0644u); // a link is not followed
    opened.Store.Store->SetString("k", "w");
    opened.Store.Store->Save();
    EXPECT_EQ(ModeOf(folder / "prefs.sqlite-wal"), 0600u);

    const fs::path fresh = temp.Path() / "fresh";
    auto created = Engine::OpenDataFolder(fresh);
    created.Store.Store->SetString("k", "v");
    created.Store.Store->Save();
    EXPECT_EQ(ModeOf(fresh), 0700u);
    EXPECT_EQ(ModeOf(fresh / "prefs.sqlite"), 0600u);
    EXPECT_EQ(ModeOf(fresh / Engine::Storage::DataFolderLock::FileName), 0600u);
}

// A data folder kept elsewhere through a link is the user's choice: it is
// used, and what it points to becomes private.
TEST(DataFolderTest, ADataFolderThatIsALinkIsUsed)
{
    StorageTest::TempFolder temp;
    const fs::path real = temp.Path() / "on-another-disk";
    fs::create_directories(real);
    fs::permissions(real, fs::perms(0755));
    fs::create_directory_symlink(real, temp.Path() / "data");
    auto opened = Engine::OpenDataFolder(temp.Path() / "data");
    EXPECT_TRUE(opened.ReadOnlyReason.empty()) << opened.ReadOnlyReason;
    opened.Store.Store->SetString("k", "v");
    opened.Store.Store->Save();
    EXPECT_EQ(ModeOf(real), 0700u);
    EXPECT_TRUE(fs::exists(real / "prefs.sqlite"));
    EXPECT_EQ(Engine::Storage::CreateRealFolders(temp.Path() / "data", temp.Path() / "data" / "Cache" / "a"),
              "");
}

// A folder its user cannot write: the saves are read as they are (after a
// clean quit, and after a kill that left the write-ahead log behind) and the
// reason says that progress will not be kept. Run as an unprivileged user.
TEST(DataFolderTest, ReadOnlyFolderIsReadAsItIs)
{
    for (const bool killed : {false, true})
    {
        StorageTest::TempFolder temp;
        const fs::path folder = temp.Path() / "data";
        WriteStore(folder, "stage", "5");
        if (killed)
        {
            const pid_t child = ::fork();
            if (child == 0)
            {
                auto* store = new PreferenceStore(PreferenceStore::FileInFolder(folder));
                store->SetString("stage", "6");
                store->Save();
                ::_exit(0); // no close: the write-ahead log stays
            }
            ::waitpid(child, nullptr, 0);
            ASSERT_TRUE(fs::exists(folder / "prefs.sqlite-wal"));
        }
        fs::permissions(temp.Path(), fs::perms(0755));
        std::vector<fs::path> owned{folder};
        for (const auto& entry : fs::directory_iterator(folder))
            owned.push_back(entry.path());
        const std::string expected = killed ? "6" : "5";
        const std::string result = StorageTest::RunUnprivileged(
            owned,
            [&]() -> std::string
            {
                fs::permissions(folder, fs::perms(0500));
                try
                {
                    auto opened = Engine::OpenDataFolder(folder);
                    if (opened.ReadOnlyReason.find("cannot be written") == std::string::npos)
                        return "reason: '" + opened.ReadOnlyReason + "'";
                    if (!opened.Store.Store->IsReadOnly())
                        return "the store is writable";
                    if (opened.Store.Store->GetString("stage") != expected)
                        return "stage is '" + opened.Store.Store->GetString("stage") + "'";
                }
                catch (const std::exception& e)
                {
                    return std::string("open failed: ") + e.what();
                }
                return {};
            });
        EXPECT_EQ(result, "") << (killed ? "after a kill" : "after a clean quit");
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec); // so that the folder can be removed
    }
}

} // namespace
