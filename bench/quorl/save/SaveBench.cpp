// SaveDataManager.Save + Load of the progress record beside a bare SQLite
// upsert + select of the same stored bytes, with the store's durability
// settings (WAL, synchronous=FULL, one transaction per write).
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "engine/storage/PreferenceStore.h"
#include "qn/config/BasicConfig.h"
#include "qn/persistence/SaveDataContext.h"
#include "qn/persistence/SaveRecordStore.h"
#include "quorl/save/SaveDataManager.h"

namespace
{

using Quorl::Common::Save::OmbrelJsonSaveData;
using Quorl::Common::Save::SaveDataManager;

// The process id keeps concurrent runs apart, and clearing the folder first gives every call an
// empty one, even when an earlier run left files under the same name. This matters because the
// benchmark library may call a function several times while it settles on an iteration count.
std::filesystem::path Folder(const char* name)
{
    auto folder = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The bytes the progress record stores (Base64 of IV and four blocks); every
// save stores a different value, because of the fresh IV, so the baselines
// alternate between two such values.
std::string SealedRecord()
{
    // The JSON is 54 bytes, so with 16-byte blocks it pads to 64, the four blocks mentioned above.
    // A text of 64 bytes or more would make the baselines write larger values.
    return QN::SaveRecordStore::Seal(R"({"CurrentStageID":1,"TotalPlayCount":0,"IsFirst":true})",
                                     "bench-hash-key-0");
}

void BM_SaveDataManagerSaveLoad(benchmark::State& state)
{
    auto folder = Folder("qn-save-bench-");
    auto store = std::make_unique<Engine::PreferenceStore>(Engine::PreferenceStore::FileInFolder(folder));
    // The context gets a raw pointer while the unique_ptr here keeps ownership, so the pointer has
    // to be withdrawn before the store is destroyed.
    QN::SaveDataContext::SetStore(store.get());
    auto config = std::make_shared<QN::BasicConfig>();
    config->SetEncryptHashKey("bench-hash-key-0123456789abcdef");
    QN::BasicConfig::SetInstance(config);
    SaveDataManager::Load();
    int stage = 1;
    for (auto _ : state)
    {
        // Cycles through 1 to 999 so that consecutive saves differ: stage 1 gives 2, 998 gives
        // 999, and 999 wraps to 1.
        SaveDataManager::SaveData().CurrentStageID = stage++ % 999 + 1;
        SaveDataManager::Save();
        SaveDataManager::Load();
        benchmark::DoNotOptimize(SaveDataManager::SaveData().CurrentStageID);
    }
    // Detach the globals first, then destroy the store, then delete the folder it was using.
    QN::SaveDataContext::SetStore(nullptr);
    QN::BasicConfig::SetInstance(nullptr);
    store.reset();
    std::filesystem::remove_all(folder);
}

// The engine's store alone with the same stored bytes: what the record layer
// adds is the difference to BM_SaveDataManagerSaveLoad.
void BM_PreferenceStoreSetSaveGet(benchmark::State& state)
{
    auto folder = Folder("qn-store-bench-");
    auto store = std::make_unique<Engine::PreferenceStore>(Engine::PreferenceStore::FileInFolder(folder));
    const std::string key = QN::SaveRecordStore::StoreKey(OmbrelJsonSaveData::FullTypeName);
    // Sealed before the loop, so encryption stays out of the timings.
    const std::string values[2] = {SealedRecord(), SealedRecord()};
    std::size_t i = 0;
    for (auto _ : state)
    {
        // The low bit of i picks 0, 1, 0, 1, so each write changes the stored value.
        store->SetString(key, values[i++ & 1]);
        store->Save();
        benchmark::DoNotOptimize(store->GetString(key));
    }
    store.reset();
    std::filesystem::remove_all(folder);
}

void BM_BareSqliteUpsertSelect(benchmark::State& state)
{
    auto folder = Folder("qn-sqlite-bench-");
    sqlite3* db = nullptr;
    sqlite3_open((folder / "bare.sqlite").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // WITHOUT ROWID keeps the row in the primary key's own tree, so a lookup by key needs one
    // search.
    sqlite3_exec(db,
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) "
                 "WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    // Prepared once, so SQL parsing is not timed. In each run the first iteration inserts and
    // later ones take the DO UPDATE branch.
    sqlite3_prepare_v2(
        db,
        "INSERT INTO prefs (key, type, value) VALUES (?1, 0, ?2) ON CONFLICT (key) DO UPDATE SET "
        "value = excluded.value",
        -1, &upsert, nullptr);
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &select, nullptr);
    const std::string key = QN::SaveRecordStore::StoreKey(OmbrelJsonSaveData::FullTypeName);
    const std::string values[2] = {SealedRecord(), SealedRecord()};
    std::size_t i = 0;
    for (auto _ : state)
    {
        const std::string& value = values[i++ & 1];
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // SQLITE_STATIC makes SQLite use the buffer without copying it; key and values both
        // outlive the loop.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        sqlite3_step(upsert);
        // A stepped statement must be reset before it can be bound again in the next iteration.
        sqlite3_reset(upsert);
        // With WAL and synchronous=FULL, the log is synced here, at each commit.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_step(select);
        benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
        // The reset follows the read because it invalidates the pointer from sqlite3_column_text.
        sqlite3_reset(select);
    }
    // Both statements must be finalized first, as sqlite3_close refuses to close a connection that
    // still has some.
    sqlite3_finalize(upsert);
    sqlite3_finalize(select);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_SaveDataManagerSaveLoad);
BENCHMARK(BM_PreferenceStoreSetSaveGet);
BENCHMARK(BM_BareSqliteUpsertSelect);
