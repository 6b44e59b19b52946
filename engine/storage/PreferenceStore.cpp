/*
 * Keeps the preferences in memory and treats the SQLite file as something read once at opening and
 * written on Save(). Load() fills the value map and sets rows of unknown type apart; the getters
 * read the maps and never touch the database. Setters and deletes change the maps at once and note
 * the same change in the pending list, which Save() replays in one transaction. SQLite errors from
 * opening and saving leave as PreferenceStoreError.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/storage/SqliteDatabase.h"

#include <cstdlib>
#include <system_error>

namespace Engine
{
using Storage::SqliteError;

// With XDG_DATA_HOME unset, HOME "/home/me" and the name "demo", the result is
// /home/me/.local/share/demo/prefs.sqlite.
std::filesystem::path PreferenceStore::DefaultFile(std::string_view appName)
{
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME");
        xdg != nullptr && std::filesystem::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path(home) / ".local" / "share";
    else
        throw PreferenceStoreError("no data folder: neither XDG_DATA_HOME nor HOME is set");
    return base / std::string(appName) / FileName;
}

std::filesystem::path PreferenceStore::FileInFolder(const std::filesystem::path& dataFolder)
{
    return dataFolder / FileName;
}

PreferenceStore::PreferenceStore(std::filesystem::path file_, Access access_)
    : file(std::move(file_))
    , access(access_)
{
    // status() follows links, so a link to a regular file is accepted. The final true marks the
    // error as a damaged file, which callers see through IsDamagedFile().
    std::error_code typeError;
    if (const auto status = std::filesystem::status(file, typeError);
        std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw PreferenceStoreError(
            "cannot open the preference store: " + file.string() + ": " +
                (std::filesystem::is_directory(status) ? "a folder" : "a special file") + " is in its place",
            true);
    try
    {
        if (access == Access::ReadOnly)
        {
            std::error_code ec;
            // Leaves the database and both statements null. Reads work on the empty maps, and
            // Save() throws for read-only access before it would use them.
            if (!std::filesystem::exists(file, ec))
                return;
            db = std::make_unique<Storage::SqliteDatabase>(file, Storage::SqliteDatabase::Access::ReadOnly);
            // A read-only open cannot create the table, so a database without one counts as empty;
            // Load() would fail on it.
            auto table = db->Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
            if (table.Step())
                Load();
            return;
        }
        if (file.has_parent_path())
        {
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            // Not a SqliteError, so it passes the handler below unchanged.
            if (ec)
                throw PreferenceStoreError(file.string() + ": cannot create the folder: " + ec.message());
        }
        db = std::make_unique<Storage::SqliteDatabase>(file);
        // WAL keeps readers off the writer's way; FULL syncs the log on every
        // commit, so a returned Save() survives a power cut as well.
        db->Execute("PRAGMA journal_mode=WAL");
        db->Execute("PRAGMA synchronous=FULL");
        // The value column has no declared type, so SQLite keeps each value as it was bound,
        // without conversion.
        db->Execute("CREATE TABLE IF NOT EXISTS prefs ("
                    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID");
        // Prepared after the table is created, since SQLite looks up the table when it compiles a
        // statement. Both statements are kept and reused for every change a Save() writes.
        upsert = std::make_unique<Storage::SqliteStatement>(
            db->Prepare("INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"));
        remove = std::make_unique<Storage::SqliteStatement>(db->Prepare("DELETE FROM prefs WHERE key = ?1"));
        Load();
    }
    catch (const SqliteError& e)
    {
        throw PreferenceStoreError(std::string("cannot open the preference store: ") + e.what(),
                                   e.IsDamagedFile());
    }
}

PreferenceStore::~PreferenceStore() = default;

// Fills the maps directly rather than through Put(), so a freshly opened store has no unsaved
// changes. Each key lands in either values or foreignRows, not both.
void PreferenceStore::Load()
{
    auto select = db->Prepare("SELECT key, type, value FROM prefs");
    while (select.Step())
    {
        std::string key = select.ColumnText(0);
        switch (select.ColumnInt(1))
        {
        case static_cast<int>(PreferenceType::String):
            values[key] = select.ColumnText(2);
            break;
        case static_cast<int>(PreferenceType::Int):
            values[key] = static_cast<int>(select.ColumnInt(2));
            break;
        case static_cast<int>(PreferenceType::Float):
            // Save() widened the float to a double, so narrowing it gives back the stored number.
            values[key] = static_cast<float>(select.ColumnDouble(2));
            break;
        default:
            // A row of a type this build does not know: left in the file.
            foreignRows[key] = select.ColumnInt(1);
            break;
        }
    }
}

// The check for a foreign row comes before any change, so a refused set leaves values and pending
// as they were.
void PreferenceStore::Put(std::string_view key, Value value)
{
    if (auto foreign = foreignRows.find(key); foreign != foreignRows.end())
        throw PreferenceStoreError(file.string() + ": the key '" + std::string(key) +
                                   "' holds a value of type " + std::to_string(foreign->second) +
                                   ", which this build cannot read; it is kept, not overwritten");
    auto it = values.find(key);
    if (it == values.end())
        it = values.emplace(std::string(key), value).first;
    else
        it->second = value;
    // Replaces any earlier pending change of the key, a delete included: setting 3 and then 4
    // writes one row holding 4. The value is moved only here, after values has received its copy.
    pending.insert_or_assign(std::string(key), std::optional<Value>(std::move(value)));
}

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const
{
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

void PreferenceStore::SetString(std::string_view key, std::string value)
{
    Put(key, std::move(value));
}
void PreferenceStore::SetInt(std::string_view key, int value)
{
    Put(key, value);
}
void PreferenceStore::SetFloat(std::string_view key, float value)
{
    Put(key, value);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const
{
    const Value* v = Find(key);
    // get_if gives null for another type, so a key holding the int 3 yields the fallback here, not
    // "3".
    const auto* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
    return s != nullptr ? *s : std::string(fallback);
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const
{
    const Value* v = Find(key);
    const auto* i = v != nullptr ? std::get_if<int>(v) : nullptr;
    return i != nullptr ? *i : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const
{
    const Value* v = Find(key);
    const auto* f = v != nullptr ? std::get_if<float>(v) : nullptr;
    return f != nullptr ? *f : fallback;
}

bool PreferenceStore::HasKey(std::string_view key) const
{
    return Find(key) != nullptr || foreignRows.find(key) != foreignRows.end();
}

std::optional<PreferenceType> PreferenceStore::TypeOf(std::string_view key) const
{
    const Value* v = Find(key);
    if (v == nullptr)
        return std::nullopt;
    // Relies on the variant listing string, int and float in the order of PreferenceType's 0, 1
    // and 2. Save() writes the same index to the type column, so reordering either one would
    // misread existing files.
    return static_cast<PreferenceType>(v->index());
}

void PreferenceStore::DeleteKey(std::string_view key)
{
    // A key is in at most one of the two maps. Dropping the foreign entry also lets the key be set
    // again.
    if (auto foreign = foreignRows.find(key); foreign != foreignRows.end())
        foreignRows.erase(foreign);
    else if (auto it = values.find(key); it != values.end())
        values.erase(it);
    else
        return;
    // Noted even for a key that was never saved; the DELETE then matches no row.
    pending.insert_or_assign(std::string(key), std::nullopt);
}

void PreferenceStore::DeleteAll()
{
    values.clear();
    foreignRows.clear();
    // Earlier changes are moot once the whole table is cleared. Changes made after this call
    // collect in pending again and are written after the clearing.
    pending.clear();
    deleteAllPending = true;
}

void PreferenceStore::Save()
{
    if (!HasUnsavedChanges())
        return;
    // Comes after the check for changes, so saving an unchanged read-only store returns quietly.
    if (access == Access::ReadOnly)
        throw PreferenceStoreError("cannot save the preference store: " + file.string() +
                                   " is open read-only; changes are kept only until the program ends");
    try
    {
        // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, before
        // any row is touched. A failure here skips the rollback, as no transaction was begun.
        db->Execute("BEGIN IMMEDIATE");
        try
        {
            // Must run before the pending changes, or it would erase the values just written.
            if (deleteAllPending)
                db->Execute("DELETE FROM prefs");
            for (const auto& [key, change] : pending)
            {
                if (!change)
                {
                    remove->Bind(1, key);
                    remove->Run();
                    continue;
                }
                upsert->Bind(1, key);
                upsert->Bind(2, static_cast<std::int64_t>(change->index()));
                std::visit(
                    [this](const auto& v)
                    {
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<V, std::string>)
                            upsert->Bind(3, std::string_view(v));
                        else if constexpr (std::is_same_v<V, int>)
                            upsert->Bind(3, static_cast<std::int64_t>(v));
                        else
                            upsert->Bind(3, static_cast<double>(v));
                    },
                    *change);
                upsert->Run();
            }
            db->Execute("COMMIT");
        }
        catch (...)
        {
            // A failing rollback is swallowed so that the rethrow below still carries the error
            // that stopped the save.
            try
            {
                db->Execute("ROLLBACK");
            }
            catch (const SqliteError&)
            {
                // SQLite may already have rolled back on its own (full disk).
            }
            throw;
        }
    }
    catch (const SqliteError& e)
    {
        throw PreferenceStoreError(std::string("cannot save the preference store: ") + e.what());
    }
    // An exception above skips these two lines, which is what keeps the changes for a retry.
    pending.clear();
    deleteAllPending = false;
}

} // namespace Engine
