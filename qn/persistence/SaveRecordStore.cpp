/*
 * Turns JSON text into an encrypted text entry of the preference store and back. Save obtains the
 * record key from the installed source, seals the text and flushes the store; Load reverses this
 * and hands the text to the caller's parser. The key source must be installed and a store bound
 * before records can be loaded or saved. Load, Save, Delete and IsExist log standard exceptions
 * instead of passing them on, while the helpers below them throw.
 */
#include "qn/persistence/SaveRecordStore.h"

#include <exception>

#include "engine/core/LogSink.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/persistence/Base64.h"
#include "qn/persistence/Encrypter.h"
#include "qn/persistence/SaveDataContext.h"

namespace QN::SaveRecordStore
{
namespace
{

constexpr int RecordBlockBits = 128;

void LogError(const std::string& line)
{
    Engine::Log::Write(Engine::Log::Level::Error, line);
}

std::string ErrorLine(const char* what, std::string_view typeName, const std::string& error)
{
    return std::string(what) + ": " + std::string(typeName) + ": " + error;
}

} // namespace

std::string StoreKey(std::string_view fullTypeName)
{
    return Base64::Encode(fullTypeName);
}

std::string RecordKey(const std::string& encryptHashKey)
{
    std::size_t characters = 0;
    std::size_t end = 0;
    // Walks the UTF-8 bytes and counts those that start a character; continuation bytes have the
    // form 10xxxxxx. The loop stops at the start of the 17th character, so the last one kept is
    // never cut in half. The limit is in characters, not bytes: sixteen two-byte characters give a
    // 32-byte key.
    for (; end < encryptHashKey.size(); ++end)
    {
        bool startsCharacter = (static_cast<unsigned char>(encryptHashKey[end]) & 0xC0) != 0x80;
        if (startsCharacter && characters == KeyCharacters)
            break;
        if (startsCharacter)
            ++characters;
    }
    if (characters < KeyCharacters)
        throw std::runtime_error("EncryptHashKey has " + std::to_string(characters) +
                                 " characters; the save records need at least " +
                                 std::to_string(KeyCharacters));
    return encryptHashKey.substr(0, end);
}

namespace
{

std::function<std::string()>& KeySource()
{
    static std::function<std::string()> source;
    return source;
}

} // namespace

void SetKeySource(std::function<std::string()> source)
{
    KeySource() = std::move(source);
}

std::string ConfiguredRecordKey()
{
    // The source is asked on each call and nothing is cached, so a key text that changes takes
    // effect with the next record.
    const std::function<std::string()>& source = KeySource();
    if (!source)
        throw std::runtime_error("no save-record key source is installed: the program calls "
                                 "QN::Startup::InstallConfigHooks() at start-up");
    return RecordKey(source());
}

std::string Seal(std::string_view json, const std::string& recordKey)
{
    ByteArray iv = Encrypter::GetIV(RecordBlockBits);
    ByteArray cipher =
        Encrypter::Encrypt(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()),
                           recordKey, iv, RecordBlockBits);
    // The vector is stored in front because Open needs it to decrypt. For 20 bytes of JSON the
    // ciphertext is 32 bytes, the whole 48, and the Base64 text 64 characters.
    iv.insert(iv.end(), cipher.begin(), cipher.end());
    return Base64::Encode(iv);
}

std::string Open(std::string_view stored, const std::string& recordKey)
{
    ByteArray bytes = Base64::Decode(stored);
    // Checked before the vector is cut off, as the iterator range below would otherwise run past
    // the end.
    if (bytes.size() < BlockByteSize)
        throw std::runtime_error("the stored value is " + std::to_string(bytes.size()) +
                                 " bytes, shorter than its 16-byte initialisation vector");
    ByteArray iv(bytes.begin(), bytes.begin() + BlockByteSize);
    ByteArray plain =
        Encrypter::Decrypt(std::span(bytes).subspan(BlockByteSize), recordKey, iv, RecordBlockBits);
    return std::string(plain.begin(), plain.end());
}

std::string BackupKey(const Engine::PreferenceStore& store, const std::string& storeKey)
{
    // The name is only looked up, not reserved, so the caller has to write the entry before asking
    // for another one.
    std::string candidate = storeKey + ".backup";
    for (int n = 2; store.HasKey(candidate); ++n)
        candidate = storeKey + ".backup." + std::to_string(n);
    return candidate;
}

bool IsExist(std::string_view fullTypeName)
{
    try
    {
        // Tests just for the key: an entry that is empty or not a text also gives true, although
        // Load returns false for it.
        return SaveDataContext::Store().HasKey(StoreKey(fullTypeName));
    }
    catch (const std::exception& e)
    {
        LogError(ErrorLine("Load Error", fullTypeName, e.what()));
        return false;
    }
}

bool Load(std::string_view fullTypeName, const std::function<void(std::string_view json)>& parse)
{
    const std::string storeKey = StoreKey(fullTypeName);
    std::string stored;
    std::string recordKey;
    // Two try blocks separate two kinds of failure. Errors here, such as an unbound store or a
    // missing key, say nothing about the value, so it is left untouched; errors while decrypting
    // or parsing below cause it to be moved aside.
    try
    {
        Engine::PreferenceStore& store = SaveDataContext::Store();
        if (!store.HasKey(storeKey))
            return false;
        if (store.TypeOf(storeKey) != Engine::PreferenceType::String)
        {
            // Another build's value, or one of another kind: it stays as it is.
            LogError(ErrorLine("Load Error", fullTypeName,
                               "the entry under \"" + storeKey +
                                   "\" is not a text value this build can read; it is kept as it is"));
            return false;
        }
        stored = store.GetString(storeKey);
        if (stored.empty())
            return false;
        // Without a usable key the entry cannot be judged: it stays as it is.
        recordKey = ConfiguredRecordKey();
    }
    catch (const std::exception& e)
    {
        LogError(ErrorLine("Load Error", fullTypeName, e.what()));
        return false;
    }

    try
    {
        parse(Open(stored, recordKey));
        return true;
    }
    catch (const std::exception& e)
    {
        // An undecodable value (damaged, another key, bad JSON) is moved aside,
        // not deleted, so the player's data can still be recovered.
        std::string error = e.what();
        try
        {
            Engine::PreferenceStore& store = SaveDataContext::Store();
            std::string backup = BackupKey(store, storeKey);
            // The copy is written before the original is deleted, so if writing it throws, the
            // original entry is still there.
            store.SetString(backup, stored);
            store.DeleteKey(storeKey);
            error += " (the stored value was kept under the key \"" + backup + "\")";
        }
        catch (const std::exception& moveError)
        {
            error += std::string(" (moving the stored value aside failed: ") + moveError.what() + ")";
        }
        LogError(ErrorLine("Load Error", fullTypeName, error));
        return false;
    }
}

void Save(std::string_view fullTypeName, const std::function<std::string()>& json)
{
    try
    {
        // Serialising, fetching the key and sealing all come before the store is touched, so a
        // failure in them leaves the previous entry in place. The flush has its own try block and
        // still writes other pending changes, such as a value Load has moved aside.
        std::string value = Seal(json(), ConfiguredRecordKey());
        SaveDataContext::Store().SetString(StoreKey(fullTypeName), std::move(value));
    }
    catch (const std::exception& e)
    {
        LogError(ErrorLine("Save Error", fullTypeName, e.what()));
    }
    try
    {
        SaveDataContext::FlushStore();
    }
    catch (const std::exception& e)
    {
        LogError(ErrorLine("Save Error", fullTypeName, e.what()));
    }
}

void Delete(std::string_view fullTypeName)
{
    try
    {
        Engine::PreferenceStore& store = SaveDataContext::Store();
        // Backup entries made by Load have keys of their own and are not removed.
        store.DeleteKey(StoreKey(fullTypeName));
        SaveDataContext::FlushStore();
    }
    catch (const std::exception& e)
    {
        LogError(ErrorLine("Delete Error", fullTypeName, e.what()));
    }
}

} // namespace QN::SaveRecordStore
