// PreferenceStore set + Save() beside a bare SQLite upsert + commit on the
// same kind of file (WAL, synchronous=FULL, same table).
#include "engine/storage/PreferenceStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Gives each benchmark its own folder, named after the process id and emptied before use, so no
// run starts from an old database. Both then write a rising number under one key and commit in
// every iteration, so after the first insert each round updates the same row. Opening the file and
// creating the table stay outside the timed loops.
fs::path BenchFolder(const char* name)
{
    fs::path folder = fs::temp_directory_path() / ("prefs-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void StoreSetSave(benchmark::State& state)
{
    fs::path folder = BenchFolder("store");
    {
        // The inner scope destroys the store before its folder is deleted.
        Engine::PreferenceStore store(Engine::PreferenceStore::FileInFolder(folder));
        int n = 0;
        for (auto _ : state)
        {
            store.SetInt("counter", ++n);
            store.Save();
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(StoreSetSave)->Name("PreferenceStore_SetInt_Save");

void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void BareUpsertCommit(benchmark::State& state)
{
    fs::path folder = BenchFolder("bare");
    sqlite3* db = nullptr;
    sqlite3_open((folder / "prefs.sqlite").c_str(), &db);
    Exec(db, "PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at every commit, so disk syncs are part of each iteration.
    Exec(db, "PRAGMA synchronous=FULL");
    Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
             "value NOT NULL) WITHOUT ROWID");
    sqlite3_stmt* stmt = nullptr;
    // Prepared once, so parsing the SQL is not timed; excluded names the row that failed to
    // insert.
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) ON CONFLICT (key) DO UPDATE "
                       "SET type = excluded.type, value = excluded.value",
                       -1, &stmt, nullptr);
    int n = 0;
    for (auto _ : state)
    {
        Exec(db, "BEGIN");
        // SQLITE_STATIC lets SQLite use the literal without copying it, as it outlives the
        // statement.
        sqlite3_bind_text(stmt, 1, "counter", -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, 1);
        sqlite3_bind_int(stmt, 3, ++n);
        sqlite3_step(stmt);
        // A statement that has been stepped refuses new bindings until it is reset.
        sqlite3_reset(stmt);
        Exec(db, "COMMIT");
    }
    // sqlite3_close() refuses to close while a statement is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    fs::remove_all(folder);
}
BENCHMARK(BareUpsertCommit)->Name("BareSqlite_Upsert_Commit");

} // namespace
