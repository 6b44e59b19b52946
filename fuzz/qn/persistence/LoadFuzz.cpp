// Load of arbitrary stored text: whatever sits under a record's key, Load
// returns a record (the plain one on any fault) and never crashes.
//
// The first input byte picks the path: even — the rest is the stored value as
// it is (Base64, IV length, block checks); odd — the rest is JSON sealed with
// the right key, so the JSON reader is reached. Every fault logs a line;
// in a long libFuzzer run add -close_fd_mask=2 to keep stderr quiet.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/storage/PreferenceStore.h"
#include "qn/config/BasicConfig.h"
#include "qn/persistence/SaveDataContext.h"
#include "qn/persistence/SaveRecordStore.h"
#include "quorl/save/OmbrelJsonSaveData.h"

namespace
{

using Quorl::Common::Save::OmbrelJsonSaveData;

const std::string HashKey = "fuzz-hash-key-0123456789abcdef";

struct Environment
{
    std::filesystem::path folder;
    std::unique_ptr<Engine::PreferenceStore> store;

    Environment()
    {
        folder = std::filesystem::temp_directory_path() / ("qn-load-fuzz-" + std::to_string(::getpid()));
        store = std::make_unique<Engine::PreferenceStore>(Engine::PreferenceStore::FileInFolder(folder));
        QN::SaveDataContext::SetStore(store.get());
        auto config = std::make_shared<QN::BasicConfig>();
        config->SetEncryptHashKey(HashKey);
        QN::BasicConfig::SetInstance(config);
    }
    ~Environment()
    {
        QN::SaveDataContext::SetStore(nullptr);
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Environment environment;
    if (size == 0)
        return 0;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string stored =
        (data[0] & 1) == 0 ? rest : QN::SaveRecordStore::Seal(rest, QN::SaveRecordStore::RecordKey(HashKey));
    const std::string key = QN::SaveRecordStore::StoreKey(OmbrelJsonSaveData::FullTypeName);

    environment.store->DeleteAll();
    environment.store->SetString(key, stored);
    OmbrelJsonSaveData record = OmbrelJsonSaveData::Load();

    // A failed load leaves the plain record and keeps the value aside.
    if (!environment.store->HasKey(key))
    {
        if (!(record == OmbrelJsonSaveData{}))
            std::abort();
        if (environment.store->GetString(key + ".backup") != stored)
            std::abort();
    }
    return 0;
}
