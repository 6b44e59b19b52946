#pragma once
// The stored form of one encrypted save record, independent of the record's
// type: store key = Base64 of the type's full name; value = Base64 of a
// 16-byte IV followed by the Rijndael-128 (AES) CBC, zero-padded ciphertext
// of the JSON text, under the first 16 characters of
// BasicConfig.EncryptHashKey.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine
{
class PreferenceStore;
}

namespace QN::SaveRecordStore
{

constexpr std::size_t BlockByteSize = 16;
constexpr std::size_t KeyCharacters = 16;

std::string StoreKey(std::string_view fullTypeName);

// The first 16 characters (code points) of `encryptHashKey`. Throws when it
// has fewer, saying how many it has.
std::string RecordKey(const std::string& encryptHashKey);
// Where the key text (BasicConfig.EncryptHashKey) comes from: the framework's
// start-up installs the source (QN::Startup::InstallConfigHooks), so the store
// needs nothing of the configuration. The source throws when it has no key.
void SetKeySource(std::function<std::string()> source);
// The record key from the installed source (throws when none is installed or
// the key is unusable).
std::string ConfiguredRecordKey();

// Base64(IV ‖ ciphertext) with a fresh IV.
std::string Seal(std::string_view json, const std::string& recordKey);
// The decrypted JSON text, zero padding still attached. Throws on damaged
// Base64, fewer than 16 bytes, a partial block.
std::string Open(std::string_view stored, const std::string& recordKey);

// The guarded steps of JsonSaveData<T>. `parse` reads the record from the JSON
// text and throws on bad JSON.
//
// Load: nullopt means "use the plain record". On an undecodable value it
// writes "Load Error: {type}: {error}" and moves the value aside to
// BackupKey (not flushed), so it is not lost.
bool Load(std::string_view fullTypeName, const std::function<void(std::string_view json)>& parse);
// Save: "Save Error: {type}: {error}" on failure, the store flushed in every case.
void Save(std::string_view fullTypeName, const std::function<std::string()>& json);
void Delete(std::string_view fullTypeName);
bool IsExist(std::string_view fullTypeName);

// The first free "<store key>.backup", "<store key>.backup.2", … in `store`.
std::string BackupKey(const Engine::PreferenceStore& store, const std::string& storeKey);

} // namespace QN::SaveRecordStore
