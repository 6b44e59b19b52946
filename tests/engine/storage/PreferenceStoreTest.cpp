/*
 * Exercises the SQLite-backed preference store from plain reads and writes up to crashes and
 * damaged files. Most tests change a store, let its scope close it, and open a second store on the
 * same path, so that they see what reached the disk and not what was in memory. The crash test
 * forks writers that are killed at varying moments and compares the stored values with the saves
 * reported through a pipe. The recovery tests put broken content at the path and expect
 * OpenPreferenceStore to move it aside under a new name and return an empty, working store.
 */
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "engine/storage/StoreRecovery.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using Engine::PreferenceStore;
using Engine::PreferenceStoreError;
using Engine::PreferenceType;

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder
// and no store in it.
class PreferenceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = temp.Path() / "prefs"; // made by the store
        file = PreferenceStore::FileInFolder(folder);
    }
    Engine::Testing::TempFolder temp{"prefs-test"};
    fs::path folder;
    fs::path file;
};

TEST_F(PreferenceStoreTest, SavedValuesSurviveReopenWithTheirTypes)
{
    {
        PreferenceStore store(file);
        // Multi-byte text, quotes and a piece of SQL must come back unchanged, which fails if
        // values are pasted into statements instead of bound.
        store.SetString("name", "Ball \xE3\x81\x82 'quoted'; DROP TABLE prefs;--");
        store.SetInt("stage", 42);
        store.SetInt("negative", -7);
        // 0.125 is exact in binary, so the comparison after reopening can ask for equality.
        store.SetFloat("volume", 0.125f);
        store.SetString("", "empty key");
        store.Save();
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PreferenceStore store(file);
    EXPECT_EQ(store.GetString("name"), "Ball \xE3\x81\x82 'quoted'; DROP TABLE prefs;--");
    EXPECT_EQ(store.GetInt("stage"), 42);
    EXPECT_EQ(store.GetInt("negative"), -7);
    EXPECT_EQ(store.GetFloat("volume"), 0.125f);
    EXPECT_EQ(store.GetString(""), "empty key");
    EXPECT_EQ(store.TypeOf("stage"), PreferenceType::Int);
    EXPECT_EQ(store.TypeOf("volume"), PreferenceType::Float);
    EXPECT_EQ(store.TypeOf("name"), PreferenceType::String);
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneTypeAndOtherTypesReadAsTheFallback)
{
    PreferenceStore store(file);
    store.SetInt("k", 3);
    // Nothing is converted between types: a stored 3 read as a string or float gives the caller's
    // fallback.
    EXPECT_EQ(store.GetString("k", "fb"), "fb");
    EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
    // Setting a key with another type replaces both value and type, so the old integer is gone.
    store.SetString("k", "text");
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetString("k"), "text");
    EXPECT_EQ(store.GetInt("missing", 9), 9);
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_EQ(store.TypeOf("missing"), std::nullopt);
}

TEST_F(PreferenceStoreTest, UnsavedChangesAreVisibleAtOnceButLostWithoutSave)
{
    {
        PreferenceStore store(file);
        store.SetInt("kept", 1);
        store.Save();
        // Reads see pending changes at once, but closing the store does not save them. After
        // reopening, "kept" is therefore 1 again, not 2.
        store.SetInt("kept", 2);
        store.SetInt("lost", 5);
        EXPECT_EQ(store.GetInt("kept"), 2);
        EXPECT_TRUE(store.HasKey("lost"));
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_FALSE(store.HasKey("lost"));
}

TEST_F(PreferenceStoreTest, DeletesPersistAfterSave)
{
    {
        PreferenceStore store(file);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        store.Save();
        // The key disappears for readers immediately; the Save below makes that last.
        store.DeleteKey("a");
        EXPECT_FALSE(store.HasKey("a"));
        store.Save();
    }
    {
        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        store.DeleteAll();
        store.SetInt("after", 4); // a set after DeleteAll survives it
        store.Save();
    }
    PreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 4);
}

TEST_F(PreferenceStoreTest, AFileThatIsNotAStoreFailsWithItsPath)
{
    fs::create_directories(folder);
    std::ofstream(file) << "this is not a database, just some text that is long enough to hold a header";
    // Caught by hand instead of with EXPECT_THROW because the message has to be examined as well.
    try
    {
        PreferenceStore store(file);
        FAIL() << "opened a text file as a store";
    }
    catch (const PreferenceStoreError& e)
    {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

TEST_F(PreferenceStoreTest, DefaultFileFollowsXdgDataHome)
{
    // Copies the value, since later setenv calls may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, which differs from being set to nothing.
    auto keep = [](const char* name)
    {
        const char* v = std::getenv(name);
        return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    };
    // A variable that was unset before is removed again rather than left as an empty string.
    auto restore = [](const char* name, const std::optional<std::string>& v)
    { v ? ::setenv(name, v->c_str(), 1) : ::unsetenv(name); };
    auto oldXdg = keep("XDG_DATA_HOME");
    auto oldHome = keep("HOME");
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    // The checks use EXPECT, so a mismatch does not end the test before the environment is
    // restored.
    EXPECT_EQ(PreferenceStore::DefaultFile("Quorl"), fs::path("/data/home/Quorl/prefs.sqlite"));
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", "/home/player", 1);
    // A relative XDG_DATA_HOME is passed over, as the XDG convention demands, and the path falls
    // back to .local/share under HOME.
    EXPECT_EQ(PreferenceStore::DefaultFile("Quorl"),
              fs::path("/home/player/.local/share/Quorl/prefs.sqlite"));
    restore("XDG_DATA_HOME", oldXdg);
    restore("HOME", oldHome);
}

// A writer saves a counter and two values derived from it in each Save() and
// reports each completed Save() through a pipe; it is killed at a random
// moment. The store must open and hold one whole commit: the last reported
// one or the one in flight.
TEST_F(PreferenceStoreTest, AKilledWriterLeavesTheOldOrTheNewCommit)
{
    // The fixed seed repeats the same delays in every run, although process scheduling still
    // shifts the exact moment of the kill.
    std::mt19937 random(12345);
    // The counter found by the previous round. All rounds use the same file, so each writer
    // carries on from what the last one left.
    int lastSeen = 0;
    for (int round = 0; round < 25; ++round)
    {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave only through _exit or the kill; otherwise it would go on running
        // the test as a second copy of the parent.
        if (child == 0)
        {
            ::close(fds[0]);
            try
            {
                PreferenceStore store(file);
                // Has no end condition: the writer saves until it is killed.
                for (int n = store.GetInt("counter") + 1;; ++n)
                {
                    store.SetInt("counter", n);
                    store.SetString("text", "value " + std::to_string(n));
                    store.SetFloat("half", static_cast<float>(n) * 0.5f);
                    // Every seventh commit deletes a key instead of setting it, so deletions are
                    // also tested for being part of the whole. Commit 14 removes "odd" and commit
                    // 15 brings it back.
                    if (n % 7 == 0)
                        store.DeleteKey("odd");
                    else
                        store.SetInt("odd", n);
                    store.Save();
                    // Reported only after Save has returned, so any number in the pipe stands for
                    // a finished commit. A write this small enters a pipe in one piece, so the
                    // kill cannot leave half a number.
                    if (::write(fds[1], &n, sizeof n) != sizeof n)
                        ::_exit(3);
                }
            }
            catch (...)
            {
                ::_exit(2);
            }
        }
        ::close(fds[1]);
        ::usleep(std::uniform_int_distribution<int>(0, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // An exit with status 2 or 3 means that the store threw or the pipe failed, and the round
        // would then prove nothing about being killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with status " << status;

        // If the writer died before reporting anything, the previous round's value is still the
        // last known save.
        int reported = lastSeen;
        int n = 0;
        // Drains the pipe and keeps the newest number. The loop ends because the parent has closed
        // its writing end and the child is dead, so read finally returns 0.
        while (::read(fds[0], &n, sizeof n) == sizeof n)
            reported = n;
        ::close(fds[0]);

        PreferenceStore store(file);
        int counter = store.GetInt("counter");
        // If 41 was reported last, the store may hold 41, or 42 when the kill fell between the
        // commit and its report. Less would be a lost save.
        ASSERT_TRUE(counter == reported || counter == reported + 1)
            << "round " << round << ": counter " << counter << ", last reported save " << reported;
        // While no save has ever completed, none of the keys exist and there is nothing to
        // compare.
        if (counter > 0)
        {
            EXPECT_EQ(store.GetString("text"), "value " + std::to_string(counter));
            EXPECT_EQ(store.GetFloat("half"), static_cast<float>(counter) * 0.5f);
            EXPECT_EQ(store.HasKey("odd"), counter % 7 != 0);
        }
        lastSeen = counter;
    }
    // Without this, the test would pass even if all writers were killed before their first save.
    EXPECT_GT(lastSeen, 0) << "no writer ever completed a save";
}

} // namespace

namespace
{
using Engine::OpenPreferenceStore;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// shows that the file exists.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are written before the
// next step opens the file. The parent folder must already exist.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A real store with enough rows to span several pages, closed cleanly.
std::string StoreWithRows(const fs::path& file)
{
    {
        PreferenceStore store(file);
        for (int i = 0; i < 400; ++i)
            store.SetString("key-" + std::to_string(i), std::string(64, static_cast<char>('a' + i % 26)));
        store.Save();
    }
    // Read only after the scope above has closed the store, so that the rows are in the main file
    // and not in a write-ahead log beside it.
    return ReadBytes(file);
}

// One way of breaking a store, with the label that SCOPED_TRACE prints when a check fails.
struct Damage
{
    const char* label;
    // Damages the store at `file` (a real one is there); returns the bytes
    // that must be kept, or "" for a folder.
    std::function<std::string(const fs::path& file)> apply;
};

const Damage Damages[] = {
    {"truncated",
     [](const fs::path& file)
     {
         const std::string whole = StoreWithRows(file);
         // Keeps the first third: the header is intact, but the pages it counts on are gone.
         WriteBytes(file, whole.substr(0, whole.size() / 3));
         return ReadBytes(file);
     }},
    {"random bytes",
     [](const fs::path& file)
     {
         std::mt19937 random(17);
         std::string bytes(8192, '\0');
         for (char& c : bytes)
             c = static_cast<char>(random());
         WriteBytes(file, bytes);
         return bytes;
     }},
    {"bad header",
     [](const fs::path& file)
     {
         std::string bytes = StoreWithRows(file);
         // The first 16 bytes are the signature that SQLite checks. The replacement is also 16
         // characters long, so all later bytes stay where they were.
         bytes.replace(0, 16, "NotAStore format");
         WriteBytes(file, bytes);
         return bytes;
     }},
    {"a folder in its place",
     [](const fs::path& file)
     {
         fs::create_directories(file / "inside");
         WriteBytes(file / "inside" / "note.txt", "kept");
         // The empty string tells the test to look for the note inside the folder instead of
         // comparing bytes.
         return std::string();
     }},
};

TEST_F(PreferenceStoreTest, ADamagedStoreIsKeptByteForByteAndAFreshOneOpens)
{
    for (const Damage& damage : Damages)
    {
        SCOPED_TRACE(damage.label);
        // Clears what the previous kind of damage left, including its ".damaged" files, so the
        // same name is free again each time.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string kept = damage.apply(file);
        // The plain constructor only refuses a damaged store; moving it aside is left to
        // OpenPreferenceStore.
        EXPECT_THROW(PreferenceStore{file}, PreferenceStoreError);
        // Side files SQLite may leave beside the damaged database (an open
        // attempt may delete a log it cannot use: they must be kept as found).
        WriteBytes(fs::path(file.string() + "-wal"), "a write-ahead log of the damaged store");
        WriteBytes(fs::path(file.string() + "-shm"), "its index");

        auto opened = OpenPreferenceStore(file);
        ASSERT_NE(opened.Store, nullptr);
        EXPECT_EQ(opened.KeptAs, fs::path(file.string() + ".damaged"));
        EXPECT_NE(opened.Cause.find(file.string()), std::string::npos) << opened.Cause;
        if (kept.empty())
            EXPECT_EQ(ReadBytes(opened.KeptAs / "inside" / "note.txt"), "kept");
        else
            EXPECT_EQ(ReadBytes(opened.KeptAs), kept);
        // The side files move along under the new name, as ".damaged-wal" and ".damaged-shm". Left
        // behind, they would sit next to the fresh store as if they were its own.
        EXPECT_EQ(ReadBytes(fs::path(opened.KeptAs.string() + "-wal")),
                  "a write-ahead log of the damaged store");
        EXPECT_EQ(ReadBytes(fs::path(opened.KeptAs.string() + "-shm")), "its index");

        // The fresh store is empty, works, and keeps what it is given.
        EXPECT_FALSE(opened.Store->HasKey("key-1"));
        opened.Store->SetInt("stage", 3);
        opened.Store->Save();
        // Closes the store so that the check below reads the value from disk through a new one.
        opened.Store.reset();
        EXPECT_EQ(PreferenceStore(file).GetInt("stage"), 3);
    }
}

TEST_F(PreferenceStoreTest, EachDamagedStoreGetsItsOwnName)
{
    fs::create_directories(folder);
    // Only a side file carries the ".damaged" name, yet that is enough to make the name taken.
    // Otherwise the next damaged store would be paired with a log that belongs to another.
    WriteBytes(fs::path(file.string() + ".damaged-wal"), "a side file of an earlier one");
    for (const char* expected : {".damaged.2", ".damaged.3"})
    {
        // Overwrites whatever is at the path, which in the second round is the fresh store made by
        // the first. The differing text shows that each kept file holds its own content.
        WriteBytes(file, std::string("damaged store ") + expected);
        auto opened = OpenPreferenceStore(file);
        EXPECT_EQ(opened.KeptAs, fs::path(file.string() + expected));
        EXPECT_EQ(ReadBytes(opened.KeptAs), std::string("damaged store ") + expected);
    }
    // A sound store opens as it is.
    auto opened = OpenPreferenceStore(file);
    EXPECT_TRUE(opened.KeptAs.empty());
    EXPECT_TRUE(opened.Cause.empty());
}

TEST_F(PreferenceStoreTest, RowsOfAnUnknownTypeAreKept)
{
    {
        PreferenceStore store(file);
        store.SetString("known", "x");
        store.Save();
    }
    {
        Engine::Storage::SqliteDatabase db(file);
        // Written straight through SQL, because the store's own setters cannot produce a row with
        // type 7.
        db.Execute("INSERT INTO prefs (key, type, value) VALUES ('future', 7, X'00FF10')");
    }
    {
        PreferenceStore store(file);
        EXPECT_TRUE(store.HasKey("future"));
        // The key exists but has no type the store knows, so an empty TypeOf alone does not mean
        // that a key is missing.
        EXPECT_EQ(store.TypeOf("future"), std::nullopt);
        EXPECT_EQ(store.GetString("future", "fallback"), "fallback");
        // Setting such a key throws instead of replacing a value that the store cannot read.
        EXPECT_THROW(store.SetString("future", "overwrite"), PreferenceStoreError);
        EXPECT_THROW(store.SetInt("future", 1), PreferenceStoreError);
        // Saving another key must leave the unknown row as it is, which the raw query below
        // confirms.
        store.SetString("known", "y");
        store.Save();
    }
    {
        Engine::Storage::SqliteDatabase db(file);
        // hex() turns the blob into text, so the zero byte at its start cannot cut the comparison
        // short.
        auto row = db.Prepare("SELECT type, hex(value) FROM prefs WHERE key = 'future'");
        ASSERT_TRUE(row.Step());
        EXPECT_EQ(row.ColumnInt(0), 7);
        EXPECT_EQ(row.ColumnText(1), "00FF10");
    }
    PreferenceStore store(file);
    EXPECT_EQ(store.GetString("known"), "y");
    store.DeleteKey("future"); // removed only when asked for by name
    store.Save();
    EXPECT_FALSE(PreferenceStore(file).HasKey("future"));
}

} // namespace
