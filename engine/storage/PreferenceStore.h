#pragma once
// The key-value preference store: string, int and float values by key, kept
// in an SQLite file in the user's data folder.
//
// A key holds one value of one type; setting it with another type replaces
// both. Reading a key as a type it does not hold gives the fallback.
//
// Changes are held in memory until Save(), which writes all of them in one
// transaction (WAL journal, synchronous=FULL) and returns once they are on
// disk. A process killed at any moment leaves a store that opens and holds
// either the values of the last completed Save() or those of the one in
// flight, never a mix. Changes not saved are lost when the process ends; the
// application saves at quit.
//
// One process writes a store at a time (the game holds its data folder's
// lock; see DataFolderLock): values are read from the file when the store
// opens. A store opened read-only (a second copy of the game, a tool, a
// read-only folder) reads the file and never writes it: changes stay in
// memory and Save() throws, saying so.
//
// A row of a type this build does not know (written by another build) is
// kept as it is: HasKey sees it, reads give the fallback, and setting its key
// throws rather than overwrite it; only DeleteKey or DeleteAll remove it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace Engine
{

namespace Storage
{
class SqliteDatabase;
class SqliteStatement;
} // namespace Storage

class PreferenceStoreError : public std::runtime_error
{
public:
    explicit PreferenceStoreError(const std::string& message, bool damagedFile = false)
        : std::runtime_error(message)
        , damagedFile(damagedFile)
    {
    }
    // The file is there but cannot be read as a store (damaged, truncated,
    // another kind of file, a folder in its place). False for a file that
    // cannot be reached (permissions, a missing drive) or a failed write.
    bool IsDamagedFile() const { return damagedFile; }

private:
    bool damagedFile;
};

enum class PreferenceType
{
    String = 0,
    Int = 1,
    Float = 2,
};

class PreferenceStore
{
public:
    static constexpr const char* FileName = "prefs.sqlite";

    // `$XDG_DATA_HOME/<appName>/prefs.sqlite`, with `~/.local/share` when
    // XDG_DATA_HOME is unset or not absolute.
    static std::filesystem::path DefaultFile(std::string_view appName);
    // The store file inside a data folder the application chose.
    static std::filesystem::path FileInFolder(const std::filesystem::path& dataFolder);

    // Opens the store file, creating it and its folder when absent. Throws
    // PreferenceStoreError naming the file when it cannot be opened or is not
    // a store (see OpenPreferenceStore for setting a damaged one aside).
    enum class Access
    {
        ReadWrite,
        // Never writes the file; a missing file reads as an empty store.
        ReadOnly,
    };
    explicit PreferenceStore(std::filesystem::path file, Access access = Access::ReadWrite);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    const std::filesystem::path& File() const { return file; }
    bool IsReadOnly() const { return access == Access::ReadOnly; }

    void SetString(std::string_view key, std::string value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.f) const;

    // True for a row of an unknown type as well.
    bool HasKey(std::string_view key) const;
    // nullopt when absent or of a type this build does not know.
    std::optional<PreferenceType> TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // True when there are changes that Save() has not written yet.
    bool HasUnsavedChanges() const { return deleteAllPending || !pending.empty(); }

    // Writes every change since the last Save() durably. On failure throws
    // PreferenceStoreError; the file keeps its previous values and the
    // changes stay pending, so a later Save() can retry.
    void Save();

private:
    using Value = std::variant<std::string, int, float>;

    void Load();
    void Put(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;

    std::filesystem::path file;
    Access access;
    std::unique_ptr<Storage::SqliteDatabase> db;
    std::unique_ptr<Storage::SqliteStatement> upsert;
    std::unique_ptr<Storage::SqliteStatement> remove;
    std::map<std::string, Value, std::less<>> values;
    // Rows of types this build does not know, by key: their type number.
    std::map<std::string, std::int64_t, std::less<>> foreignRows;
    // Changes since the last Save(): a value to write, or nullopt to delete.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool deleteAllPending = false;
};

} // namespace Engine
