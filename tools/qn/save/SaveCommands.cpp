// qn save list|show|write|delete: the encrypted save records of a preference
// store file, shown and written as JSON.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include <CLI/CLI.hpp>

#include "engine/assets/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/config/BasicConfig.h"
#include "qn/network/NetworkSaveData.h"
#include "qn/network/SecretMask.h"
#include "qn/persistence/SaveRecordStore.h"
#include "quorl/save/OmbrelJsonSaveData.h"
#include "quorl/save/UserSaveData.h"
#include "tools/qn/CommandGroup.h"
#include "tools/qn/ToolIO.h"

namespace QN::Tool
{
namespace
{

using QN::Network::NetworkSaveData;
using Quorl::UserSaveData;
using Quorl::Common::Save::OmbrelJsonSaveData;

// The record's JSON as the game writes it: its fields in declaration order,
// each member type-checked (a wrong type throws, naming the member).
template <class Record> std::string CanonicalRecordJson(std::string_view text)
{
    return Engine::JsonUtility::ToJson(Engine::JsonUtility::FromJson<Record>(text));
}

// Record types this system stores, by short name.
struct KnownRecord
{
    const char* Alias;
    std::string_view FullTypeName;
    // A plain function pointer lets one table hold template instances for different record types.
    // CanonicalJson calls it once the full type name has matched.
    std::string (*Canonical)(std::string_view text);
};
// The alias lookup, the canonical form and the list output all run from this table, so a new
// record type needs a row here. The names in the error text of FullTypeNameOf and in the help of
// AddRecordArgument are written by hand and need the same change.
const KnownRecord KnownRecords[] = {
    {"progress", OmbrelJsonSaveData::FullTypeName, &CanonicalRecordJson<OmbrelJsonSaveData>},
    {"user", UserSaveData::FullTypeName, &CanonicalRecordJson<UserSaveData>},
    {"network", NetworkSaveData::FullTypeName, &CanonicalRecordJson<NetworkSaveData>},
};

// One set of options serves all four commands. Each command declares only the options it uses, and
// the remaining fields keep their defaults.
struct SaveOptions
{
    std::string storeFile;
    std::string record;
    std::string key;
    std::string keyEnv;
    std::string configFile;
    std::string contentDir;
    std::string fromKey;
    // Optional, so that Write can tell an absent --json from a given text and fall back to inFile.
    std::optional<std::string> json;
    std::string inFile;
    bool pretty = false;
};

// Turns what the user typed into the full type name. An alias must match exactly, so "user" gives
// UserSaveData::FullTypeName, while a name outside the table comes back unchanged and undeclared
// record types can still be addressed.
std::string FullTypeNameOf(const std::string& record)
{
    for (const auto& known : KnownRecords)
        if (record == known.Alias)
            return std::string(known.FullTypeName);
    if (record.empty())
        throw ToolError(
            "name the record: progress, user, network or a full type name such as Quorl.UserSaveData");
    return record;
}

// How a command uses the store. OpenStore derives three things from it: whether the file must
// exist, whether the folder is locked and whether the access is read-only.
enum class StoreUse
{
    Read,   // list, show: never written
    Change, // delete: must exist
    Create, // write: created when absent
};

// A change takes the data folder's lock for the rest of the command, as the
// game does: while a game runs on the folder, its next save would overwrite
// the change (or the change its progress), so the change is refused.
void LockFolderOf(const std::string& storeFile)
{
    // Static, so that the lock outlives this function and is still held while the caller edits and
    // saves the store. A local object would be gone before the first change.
    static std::unique_ptr<Engine::Storage::DataFolderLock> lock;
    // Made absolute first, because a bare name such as "prefs.sqlite" has an empty parent path and
    // would fail the folder test below.
    std::filesystem::path folder = std::filesystem::absolute(storeFile).parent_path();
    if (!std::filesystem::is_directory(folder))
        return; // the store's own open reports the missing folder
    lock = std::make_unique<Engine::Storage::DataFolderLock>(folder);
    if (lock->HeldByAnother())
        throw ToolError(
            "the data folder " + folder.string() + " is in use by a running game" +
            (lock->HolderPid() > 0 ? " (process " + std::to_string(lock->HolderPid()) + ")" : std::string()) +
            ": close it first, or its next save undoes this change");
}

// Checks the path, then takes the lock, then opens the store. With this order a change refused
// because of a running game has not opened the file at all.
std::unique_ptr<Engine::PreferenceStore> OpenStore(const SaveOptions& o, StoreUse use)
{
    // The parser already requires --store, so this catches an empty value passed to it.
    if (o.storeFile.empty())
        throw UsageError(
            "give the preference store file with --store (prefs.sqlite in the game's data folder)");
    if (use != StoreUse::Create && !std::filesystem::exists(o.storeFile))
        throw ToolError("preference store '" + o.storeFile + "' does not exist");
    if (use != StoreUse::Read)
        LockFolderOf(o.storeFile);
    // Reading never writes: a store in a read-only folder, or one the game
    // has open, is read as it is.
    return std::make_unique<Engine::PreferenceStore>(
        o.storeFile, use == StoreUse::Read ? Engine::PreferenceStore::Access::ReadOnly
                                           : Engine::PreferenceStore::Access::ReadWrite);
}

// The record key: --key, --key-env, --config FILE, else the content's
// QN.Basic.Config (with its environment override).
std::string RecordKeyOf(const SaveOptions& o)
{
    // The first non-empty source wins. The parser refuses combinations of these options, so the
    // order matters only when one was given as an empty text, which counts as not given.
    std::string hashKey;
    if (!o.key.empty())
        hashKey = o.key;
    else if (!o.keyEnv.empty())
        hashKey = RequiredEnv("--key-env", o.keyEnv);
    else if (!o.configFile.empty())
        hashKey = BasicConfig::LoadFile(o.configFile).EncryptHashKey();
    else
    {
        // The content folder has to be set before Require, which looks the config up in the
        // content.
        if (!o.contentDir.empty())
            Engine::Resources::SetContentDirectory(o.contentDir);
        hashKey = BasicConfig::Require().EncryptHashKey();
    }
    return SaveRecordStore::RecordKey(hashKey);
}

// Canonical JSON for the records this system declares; other records are
// written compact as given.
std::string CanonicalJson(const std::string& fullTypeName, const std::string& text)
{
    // Compares full type names, so an alias must already have been resolved by FullTypeNameOf.
    // Both spellings of a declared record then get the same member checks.
    for (const auto& known : KnownRecords)
        if (fullTypeName == known.FullTypeName)
            return known.Canonical(text);
    // There is no declared type to check against here. The text only has to parse as a JSON
    // object, and its members are stored without type checks.
    return Engine::JsonUtility::Dump(Engine::JsonUtility::ParseObject(text));
}

void AddStoreOptions(CLI::App& cmd, SaveOptions& o)
{
    cmd.add_option("--store,-s", o.storeFile, "the preference store file (prefs.sqlite)")->required();
}

// The options are bound to the fields of o by reference and filled when the command line is
// parsed, so o must live until then.
void AddKeyOptions(CLI::App& cmd, SaveOptions& o)
{
    auto* key =
        cmd.add_option("--key,-k", o.key, "the encryptHashKey (its first 16 characters key the records)");
    auto* keyEnv =
        cmd.add_option("--key-env", o.keyEnv, "read the encryptHashKey from this environment variable");
    auto* config =
        cmd.add_option("--config", o.configFile, "read the encryptHashKey from a QN.Basic.Config file");
    auto* content = cmd.add_option("--content", o.contentDir,
                                   "content folder whose Resources/QN.Basic.Config.json holds the key "
                                   "(default: QUORL_CONTENT_DIR or ./content)");
    // An exclusion works in both directions, so naming each pair once is enough: three pairs for
    // key, two for keyEnv and one for config cover all six.
    key->excludes(keyEnv)->excludes(config)->excludes(content);
    keyEnv->excludes(config)->excludes(content);
    config->excludes(content);
}

void AddRecordArgument(CLI::App& cmd, SaveOptions& o)
{
    // Not marked as required, because --from-key can name the entry instead. When both are
    // missing, FullTypeNameOf reports it.
    cmd.add_option("record", o.record, "progress, user, network or a record's full type name");
}

// The entry a show or delete names: --from-key, else the record's store key,
// with its label for messages. It must be in the store.
std::pair<std::string, std::string> StoredEntry(const Engine::PreferenceStore& store, const SaveOptions& o)
{
    // --from-key is used exactly as typed and wins over a record given beside it. This is how the
    // kept-aside values printed by List are reached, since no alias leads to them.
    std::string storeKey = o.fromKey;
    std::string label = "store key '" + o.fromKey + "'";
    if (storeKey.empty())
    {
        std::string name = FullTypeNameOf(o.record);
        storeKey = SaveRecordStore::StoreKey(name);
        label = name;
    }
    if (!store.HasKey(storeKey))
        throw ToolError("no entry for " + label + " in '" + o.storeFile + "'");
    return {storeKey, label};
}

// Looks only at which keys are present and decodes nothing, so the command needs no record key.
// Each line holds tab-separated fields, starting with the alias.
void List(const SaveOptions& o)
{
    auto store = OpenStore(o, StoreUse::Read);
    std::string out;
    for (const auto& known : KnownRecords)
    {
        const std::string storeKey = SaveRecordStore::StoreKey(known.FullTypeName);
        out += std::string(known.Alias) + "\t" + std::string(known.FullTypeName) + "\t" + storeKey + "\t" +
               (store->HasKey(storeKey) ? "stored" : "absent") + "\n";
        // Values moved aside by a load that could not decode them.
        std::string backup = storeKey + ".backup";
        // The first kept-aside value has no number and the next ones count from 2: ".backup",
        // ".backup.2", ".backup.3". The loop ends at the first missing key, so with ".backup" and
        // ".backup.2" stored it prints two lines and stops when ".backup.3" is not found.
        for (int n = 2; store->HasKey(backup); ++n)
        {
            out += std::string(known.Alias) + "\t(kept aside)\t" + backup + "\tstored\n";
            backup = storeKey + ".backup." + std::to_string(n);
        }
    }
    WriteFile("", out);
}

void Show(const SaveOptions& o)
{
    auto store = OpenStore(o, StoreUse::Read);
    const auto [storeKey, label] = StoredEntry(*store, o);
    std::string json;
    try
    {
        // The key is worked out inside the try block, so a config that cannot be read is also
        // reported as a failure to decode this entry, with its own message included.
        json = SaveRecordStore::Open(store->GetString(storeKey), RecordKeyOf(o));
        // Parsing also tests the decryption, since garbage from a wrong key fails here instead of
        // being printed.
        json = Engine::JsonUtility::Dump(Engine::JsonUtility::ParseObject(json), o.pretty);
    }
    catch (const ToolError&)
    {
        // A ToolError already carries a message meant for the user, so it passes through without
        // the decoding text around it.
        throw;
    }
    catch (const std::exception& e)
    {
        throw ToolError("the entry for " + label + " cannot be decoded: " + e.what() +
                        " (a wrong key gives garbage that is not JSON)");
    }
    WriteFile("", json + "\n");
}

// Checks the JSON and finds the key before it opens the store. Opening may create the file, so a
// bad record or a missing key must fail first to leave nothing behind.
void Write(const SaveOptions& o)
{
    std::string name = FullTypeNameOf(o.record);
    std::string text;
    if (o.json)
        text = *o.json;
    else if (!o.inFile.empty())
        text = ReadFile(o.inFile);
    else
        throw UsageError("give the record's JSON with --json or --in (use '--in -' for standard input)");
    std::string json;
    try
    {
        json = CanonicalJson(name, text);
    }
    catch (const std::exception& e)
    {
        throw ToolError("the JSON for " + name + " is not a valid record: " + e.what());
    }
    std::string recordKey = RecordKeyOf(o);
    auto store = OpenStore(o, StoreUse::Create);
    store->SetString(SaveRecordStore::StoreKey(name), SaveRecordStore::Seal(json, recordKey));
    store->Save();
    // The confirmation goes to standard error with secrets masked, because the record may hold
    // values that should not end up in a terminal log.
    std::cerr << "qn: stored " << name << ": " << Network::MaskSecrets(json) << "\n";
}

// Needs no record key because nothing is decrypted, so a value that no longer decodes can still be
// removed.
void Delete(const SaveOptions& o)
{
    auto store = OpenStore(o, StoreUse::Change);
    const auto [storeKey, label] = StoredEntry(*store, o);
    store->DeleteKey(storeKey);
    store->Save();
    std::cerr << "qn: deleted " << label << "\n";
}

void AddSaveCommands(CLI::App& group)
{
    // Parsing and callbacks run after this function has returned. Each callback therefore holds a
    // shared pointer to its options, which keeps the bound fields alive, and each command has its
    // own set so that no values mix.
    auto list = std::make_shared<SaveOptions>();
    CLI::App* listCmd =
        group.add_subcommand("list", "List the save records of a store and the values kept aside");
    AddStoreOptions(*listCmd, *list);
    listCmd->callback([list] { List(*list); });

    auto show = std::make_shared<SaveOptions>();
    CLI::App* showCmd = group.add_subcommand("show", "Decrypt a save record and print its JSON");
    AddRecordArgument(*showCmd, *show);
    AddStoreOptions(*showCmd, *show);
    AddKeyOptions(*showCmd, *show);
    showCmd->add_option("--from-key", show->fromKey,
                        "decrypt the value under this store key (a kept-aside value)");
    showCmd->add_flag("--pretty", show->pretty, "indent the JSON");
    showCmd->callback([show] { Show(*show); });

    auto write = std::make_shared<SaveOptions>();
    CLI::App* writeCmd = group.add_subcommand("write", "Encrypt a record's JSON and store it (fresh IV)");
    AddRecordArgument(*writeCmd, *write);
    // Declared here rather than through AddStoreOptions because the help text differs: write is
    // the one command that accepts a store that does not exist yet.
    writeCmd->add_option("--store,-s", write->storeFile, "the preference store file (created when absent)")
        ->required();
    AddKeyOptions(*writeCmd, *write);
    auto* json = writeCmd->add_option("--json,-j", write->json, "the record as JSON text");
    writeCmd->add_option("--in,-i", write->inFile, "read the JSON from a file ('-' for standard input)")
        ->excludes(json);
    writeCmd->callback([write] { Write(*write); });

    auto del = std::make_shared<SaveOptions>();
    CLI::App* deleteCmd =
        group.add_subcommand("delete", "Remove a save record (or a kept-aside value) from a store");
    AddRecordArgument(*deleteCmd, *del);
    AddStoreOptions(*deleteCmd, *del);
    deleteCmd->add_option("--from-key", del->fromKey, "remove the value under this store key instead");
    deleteCmd->callback([del] { Delete(*del); });
}

const CommandGroup Registration{"save", "Inspect and edit the encrypted save records of a preference store",
                                &AddSaveCommands};

} // namespace
} // namespace QN::Tool
