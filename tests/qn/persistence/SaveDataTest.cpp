// Encrypted save records in a real preference store: the stored form, round
// trips, damaged entries kept aside, the stage cap and the first start.
#include <climits>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "SaveDataFixture.h"
#include "engine/storage/SqliteDatabase.h"
#include "qn/persistence/Base64.h"
#include "qn/persistence/Encrypter.h"
#include "quorl/save/SaveDataManager.h"
#include "quorl/save/UserSaveData.h"

namespace
{

using Quorl::UserSaveData;
using Quorl::Common::Save::OmbrelJsonSaveData;
using Quorl::Common::Save::SaveDataManager;

// The store keys are written out instead of being computed from the types. If the derived keys
// changed, records already stored would no longer be found, and the comparison with these
// constants would fail.
const std::string ProgressKey = "UXVvcmwuQ29tbW9uLlNhdmUuT21icmVsSnNvblNhdmVEYXRh";
const std::string UserKey = "UXVvcmwuVXNlclNhdmVEYXRh";

// Exposes the protected store key.
struct ProgressKeyProbe : OmbrelJsonSaveData
{
    static std::string Key() { return SaveDataKey(); }
};

// A stored value made by hand: Base64(IV ‖ AES-128-CBC zero-padded JSON).
std::string SealByHand(const std::string& json, const std::string& key16)
{
    // A fixed IV makes the sealed value the same on every run. The reader takes the IV from the
    // front of the value, so any 16 bytes will do.
    QN::ByteArray iv(16, 0x5a);
    QN::ByteArray plain(json.begin(), json.end());
    plain.resize((plain.size() + 15) / 16 * 16, 0);
    QN::ByteArray out(plain.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key16.data()),
                       iv.data());
    // The plain text is already a whole number of blocks. With padding left on, Final would write
    // one more block past the end of out, which has no spare room.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    iv.insert(iv.end(), out.begin(), out.end());
    return QN::Base64::Encode(iv);
}

std::string Key16()
{
    // Records are encrypted under the first 16 characters of the hash key. The test key is plain
    // ASCII, so these are also the 16 bytes AES-128 needs.
    return QN::Testing::TestHashKey.substr(0, 16);
}

class SaveData : public QN::Testing::SaveDataFixture
{
};

TEST_F(SaveData, StoreKeysAreTheBase64OfTheFullTypeNames)
{
    EXPECT_EQ(ProgressKeyProbe::Key(), ProgressKey);
    OmbrelJsonSaveData::Default().Save();
    UserSaveData{}.Save();
    EXPECT_TRUE(store->HasKey(ProgressKey));
    EXPECT_TRUE(store->HasKey(UserKey));
}

TEST_F(SaveData, FirstStartStoresAndReturnsTheDefaultRecord)
{
    EXPECT_FALSE(OmbrelJsonSaveData::IsExist());
    // The manager's record is static and survives from one test to the next, so it is cleared
    // first. Otherwise a default record left by another test could satisfy the checks below even
    // if Load did nothing.
    SaveDataManager::SetSaveData(OmbrelJsonSaveData{});
    SaveDataManager::Load();
    EXPECT_EQ(SaveDataManager::SaveData(), OmbrelJsonSaveData::Default());
    EXPECT_EQ(SaveDataManager::SaveData().CurrentStageID, 1);
    EXPECT_TRUE(SaveDataManager::SaveData().IsFirst);
    EXPECT_EQ(SaveDataManager::SaveData().TotalPlayCount, 0);

    // Stored durably: a reopened store holds it.
    OpenStore();
    ASSERT_TRUE(OmbrelJsonSaveData::IsExist());
    // The stored form: 16-byte IV, then AES-128-CBC of the compact JSON under
    // the first 16 characters of the hash key.
    auto bytes = QN::Base64::Decode(store->GetString(ProgressKey));
    // The JSON is 54 bytes, which zero padding fills up to 64 with 10 zeros; the 16-byte IV stands
    // in front of it.
    ASSERT_EQ(bytes.size(), 16u + 64u);
    QN::ByteArray iv(bytes.begin(), bytes.begin() + 16);
    QN::ByteArray cipher(bytes.begin() + 16, bytes.end());
    auto plain = QN::Encrypter::Decrypt(cipher, Key16(), iv, 128);
    const std::string json = R"({"CurrentStageID":1,"TotalPlayCount":0,"IsFirst":true})";
    EXPECT_EQ(std::string(plain.begin(), plain.end()), json + std::string(64 - json.size(), '\0'));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SaveData, PlainConstructorIsAllZeroAndUserRecordIsEmpty)
{
    // A missing entry is not an error: Load returns the plain record, all zeros, and writes no
    // error line. The default record, with stage 1 and IsFirst set, comes from the manager
    // instead.
    EXPECT_EQ(OmbrelJsonSaveData::Load(), OmbrelJsonSaveData{});
    OmbrelJsonSaveData plain;
    EXPECT_EQ(plain.CurrentStageID, 0);
    EXPECT_FALSE(plain.IsFirst);
    EXPECT_EQ(Engine::JsonUtility::ToJson(UserSaveData{}), "{}");
    EXPECT_FALSE(UserSaveData::IsExist());
    // The record has no members, yet saving it creates an entry: IsExist asks whether the key is
    // present, not whether it holds anything.
    UserSaveData{}.Save();
    EXPECT_TRUE(UserSaveData::IsExist());
    UserSaveData::Load();
    UserSaveData{}.Delete();
    EXPECT_FALSE(UserSaveData::IsExist());
    OpenStore();
    EXPECT_FALSE(UserSaveData::IsExist()) << "Delete must flush";
    EXPECT_TRUE(errors.empty());
}

TEST_F(SaveData, EachSaveUsesAFreshIVAndLoadsBack)
{
    OmbrelJsonSaveData record;
    record.CurrentStageID = 42;
    record.TotalPlayCount = 7;
    record.IsFirst = false;
    std::set<std::string> values;
    for (int i = 0; i < 3; ++i)
    {
        record.Save();
        values.insert(store->GetString(ProgressKey));
        // Reopening makes the load read what reached the file and not a value still held in
        // memory.
        OpenStore();
        EXPECT_EQ(OmbrelJsonSaveData::Load(), record);
    }
    // The same record was saved three times. Only the fresh IV differs, and it changes the whole
    // stored value.
    EXPECT_EQ(values.size(), 3u);
}

TEST_F(SaveData, ReadsLenientlyWhatAnotherWriterStored)
{
    struct Case
    {
        const char* json;
        OmbrelJsonSaveData expected;
    };
    auto make = [](int stage, int plays, bool first)
    {
        OmbrelJsonSaveData r;
        r.CurrentStageID = stage;
        r.TotalPlayCount = plays;
        r.IsFirst = first;
        return r;
    };
    // Members that are missing or null keep the zero of the plain record, not the value of the
    // default record: an absent stage number reads as 0, not 1. Unknown members and extra white
    // space are ignored, and the order of the members does not matter.
    const Case cases[] = {
        {R"({"CurrentStageID":12})", make(12, 0, false)},
        {R"({"IsFirst":true,"Unknown":"x","CurrentStageID":3})", make(3, 0, true)},
        {R"( { "CurrentStageID" : 5 , "TotalPlayCount" : 2 } )", make(5, 2, false)},
        {R"({})", make(0, 0, false)},
        {R"({"CurrentStageID":7,"TotalPlayCount":null,"IsFirst":null})", make(7, 0, false)},
    };
    for (const auto& c : cases)
    {
        store->SetString(ProgressKey, SealByHand(c.json, Key16()));
        EXPECT_EQ(OmbrelJsonSaveData::Load(), c.expected) << c.json;
    }
    // The message is built only when the expectation fails, which means that errors has at least
    // one line, so front() is never called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SaveData, UndecodableEntriesAreMovedAsideNotDeleted)
{
    struct Case
    {
        const char* label;
        std::function<std::string()> value;
    };
    // The rows fail at successive stages: the Base64 text, the length of the IV, the cipher text
    // behind it (none, or 4 bytes of a block), the JSON, and finally its shape and member types. A
    // wrong key is noticed only at the JSON stage, because zero padding gives decryption nothing
    // to check. The deeply nested row has valid members after an unknown one, and must be refused
    // with an error line, not by running out of stack.
    const Case cases[] = {
        {"damaged Base64", [] { return std::string("not base64 at all!"); }},
        {"fewer than 16 bytes", [] { return QN::Base64::Encode(std::string_view("short")); }},
        {"IV only", [] { return QN::Base64::Encode(std::string_view("0123456789abcdef")); }},
        {"partial block", [] { return QN::Base64::Encode(std::string_view("0123456789abcdef0123")); }},
        {"another key", [] { return SealByHand(R"({"CurrentStageID":8})", "another-key-1234"); }},
        {"not JSON", [] { return SealByHand("stage eight", Key16()); }},
        {"trailing garbage", [] { return SealByHand(R"({"CurrentStageID":8} trailing)", Key16()); }},
        {"wrong member type", [] { return SealByHand(R"({"CurrentStageID":"eight"})", Key16()); }},
        {"a JSON array", [] { return SealByHand(R"([1,2,3])", Key16()); }},
        {"nested 100,000 deep",
         []
         {
             return SealByHand(R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') +
                                   R"(,"CurrentStageID":2,"IsFirst":false})",
                               Key16());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        errors.clear();
        // Also removes the backup of the previous row. If it stayed, the next damaged entry would
        // be put under a numbered backup name and the checks below would look in the wrong place.
        store->DeleteAll();
        const std::string value = c.value();
        store->SetString(ProgressKey, value);

        EXPECT_EQ(OmbrelJsonSaveData::Load(), OmbrelJsonSaveData{});
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Load Error: Quorl.Common.Save.OmbrelJsonSaveData: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(ProgressKey + ".backup"), std::string::npos) << errors[0];
        // The entry is moved, not copied: its key is free again, so the next manager load sees a
        // first start, while the value survives unchanged under the backup name.
        EXPECT_FALSE(store->HasKey(ProgressKey));
        EXPECT_EQ(store->GetString(ProgressKey + ".backup"), value);

        // The next manager load stores the default record, as on a first start.
        SaveDataManager::Load();
        EXPECT_EQ(SaveDataManager::SaveData(), OmbrelJsonSaveData::Default());
        EXPECT_EQ(store->GetString(ProgressKey + ".backup"), value) << "the backup must survive the new save";
    }
}

TEST_F(SaveData, AKeyChangeKeepsEveryEarlierRecordAside)
{
    SaveDataManager::Load();
    SaveDataManager::SaveData().CurrentStageID = 30;
    SaveDataManager::Save();
    const std::string first = store->GetString(ProgressKey);

    // The load that meets the old record gets the plain record (its stage
    // number read as stage 1); the next one stores and returns the default.
    UseHashKey("a-completely-different-hash-key");
    SaveDataManager::Load();
    OmbrelJsonSaveData plainRead;
    plainRead.CurrentStageID = 1;
    EXPECT_EQ(SaveDataManager::SaveData(), plainRead);
    SaveDataManager::Load();
    EXPECT_EQ(SaveDataManager::SaveData(), OmbrelJsonSaveData::Default());
    const std::string second = store->GetString(ProgressKey);

    // The first load moves the second record aside under the next free name, so the earlier backup
    // is not overwritten; the second load finds no entry and stores a new default. Only the loads
    // that meet an unreadable record write an error line, two in all.
    UseHashKey("yet-another-hash-key-for-the-test");
    SaveDataManager::Load();
    SaveDataManager::Load();
    EXPECT_EQ(store->GetString(ProgressKey + ".backup"), first);
    EXPECT_EQ(store->GetString(ProgressKey + ".backup.2"), second);
    EXPECT_EQ(errors.size(), 2u);

    // The first record is still readable under its own key.
    UseHashKey(QN::Testing::TestHashKey);
    // Copying the value back under the original key is enough to restore it, because a backup is
    // the stored text exactly as it was.
    store->SetString(ProgressKey, store->GetString(ProgressKey + ".backup"));
    EXPECT_EQ(OmbrelJsonSaveData::Load().CurrentStageID, 30);
}

TEST_F(SaveData, StageNumberIsCappedAt999OnSave)
{
    struct Case
    {
        int set;
        int stored;
    };
    // Saving limits the number only from above: 1000 becomes 999, while 0 and -5 are stored as
    // they are. The lower limit applies when the manager loads.
    const Case cases[] = {{998, 998}, {999, 999}, {1000, 999}, {123456, 999}, {0, 0}, {-5, -5}};
    for (const auto& c : cases)
    {
        SaveDataManager::Load();
        SaveDataManager::SaveData().CurrentStageID = c.set;
        SaveDataManager::Save();
        // The cap changes the manager's own record as well as the stored one, so the two agree
        // after a save.
        EXPECT_EQ(SaveDataManager::SaveData().CurrentStageID, c.stored);
        EXPECT_EQ(OmbrelJsonSaveData::Load().CurrentStageID, c.stored) << c.set;
    }
    EXPECT_EQ(SaveDataManager::MaxStageID, 999);
}

TEST_F(SaveData, StoredStageNumberReadsAsTheNearestStage)
{
    struct Case
    {
        int stored;
        int read;
    };
    // The manager brings the number into the range 1 to 999 on loading. The extreme int values
    // show that this works without overflow at either end.
    const Case cases[] = {{INT_MIN, 1}, {INT_MIN + 1, 1}, {-1, 1},     {0, 1},        {1, 1},
                          {2, 2},       {999, 999},       {1000, 999}, {INT_MAX, 999}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        store->SetString(ProgressKey, SealByHand(R"({"CurrentStageID":)" + std::to_string(c.stored) +
                                                     R"(,"TotalPlayCount":7,"IsFirst":false})",
                                                 Key16()));
        SaveDataManager::Load();
        EXPECT_EQ(SaveDataManager::SaveData().CurrentStageID, c.read);
        EXPECT_EQ(SaveDataManager::SaveData().TotalPlayCount, 7); // the rest of the record as stored
        // Reading changes nothing stored.
        EXPECT_EQ(OmbrelJsonSaveData::Load().CurrentStageID, c.stored);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(SaveData, AnEntryOfAnUnknownTypeIsNeverOverwritten)
{
    store->Save();
    {
        // The inner scope closes this second connection before the store is opened again, so the
        // reopened store meets the row with the unknown type.
        Engine::Storage::SqliteDatabase db(store->File());
        db.Execute("INSERT INTO prefs (key, type, value) VALUES ('" + ProgressKey + "', 9, X'C0FFEE')");
    }
    OpenStore();
    SaveDataManager::Load();
    EXPECT_EQ(SaveDataManager::SaveData().CurrentStageID, 1); // played from stage 1 meanwhile
    SaveDataManager::SaveData().CurrentStageID = 4;
    SaveDataManager::Save();
    // One line comes from the load and one from the save. An unknown type is not treated as
    // damage: the entry is not moved aside, and the save is refused, so progress made meanwhile
    // stays in memory only.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Load Error: Quorl.Common.Save.OmbrelJsonSaveData: "), std::string::npos);
    EXPECT_NE(errors[0].find("kept as it is"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Save Error: Quorl.Common.Save.OmbrelJsonSaveData: "), std::string::npos);
    EXPECT_NE(errors[1].find("type 9"), std::string::npos) << errors[1];

    // The store is closed before the file is read directly, so whatever it would still write on
    // closing is already there when the row is checked.
    store.reset();
    Engine::Storage::SqliteDatabase db(folder / Engine::PreferenceStore::FileName);
    auto row = db.Prepare("SELECT type, hex(value) FROM prefs WHERE key = '" + ProgressKey + "'");
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.ColumnInt(0), 9);
    EXPECT_EQ(row.ColumnText(1), "C0FFEE");
}

TEST_F(SaveData, ResetStoresTheDefaultWithoutTheCap)
{
    SaveDataManager::Load();
    SaveDataManager::SaveData().CurrentStageID = 500;
    SaveDataManager::Save();
    SaveDataManager::Reset();
    EXPECT_EQ(SaveDataManager::SaveData(), OmbrelJsonSaveData::Default());
    // Reset writes to the store by itself: no Save follows it, and the reopened store still holds
    // the default record.
    OpenStore();
    EXPECT_EQ(OmbrelJsonSaveData::Load(), OmbrelJsonSaveData::Default());
}

TEST_F(SaveData, FailingSavesKeepTheEarlierValueAndStillFlush)
{
    OmbrelJsonSaveData record = OmbrelJsonSaveData::Default();
    record.CurrentStageID = 9;
    record.Save();
    const std::string earlier = store->GetString(ProgressKey);

    struct Case
    {
        const char* label;
        std::function<void()> breakIt;
        const char* inError;
    };
    // The key must pass two measures: at least 16 characters, and exactly 16 bytes once the first
    // 16 characters are taken. Sixteen Japanese characters of 3 bytes each meet the first but come
    // to 48 bytes.
    const Case cases[] = {
        {"key of 15 characters", [this] { UseHashKey("fifteen-chars!!"); }, "15 characters"},
        {"16 characters of 48 bytes", [this] { UseHashKey("日本語日本語日本語日本語日本語日"); }, "48 bytes"},
        {"missing config", [] { QN::BasicConfig::SetInstance(nullptr); }, "QN.Basic.Config"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        errors.clear();
        // An unrelated pending change shows that the store is flushed anyway.
        store->SetInt("marker", 1);
        // With the resources pointed at a folder that does not exist, the row without a config
        // cannot be rescued by one loaded from the content.
        Engine::Resources::SetContentDirectory("/nonexistent-content");
        c.breakIt();
        record.CurrentStageID = 10;
        record.Save();
        // Restored before the assertions because the folder is a global setting and a failed
        // ASSERT leaves the test at once; later tests would then run without their content.
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Save Error: Quorl.Common.Save.OmbrelJsonSaveData: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.inError), std::string::npos) << errors[0];
        // The failed save must still flush: the pending marker is written out, while the record
        // keeps its earlier value.
        EXPECT_FALSE(store->HasUnsavedChanges());
        EXPECT_EQ(store->GetString(ProgressKey), earlier);
        UseHashKey(QN::Testing::TestHashKey);
    }
}

TEST_F(SaveData, AMissingKeyLeavesTheEntryUntouched)
{
    SaveDataManager::Load();
    const std::string value = store->GetString(ProgressKey);
    QN::BasicConfig::SetInstance(nullptr);
    Engine::Resources::SetContentDirectory("/nonexistent-content");
    // A missing key says nothing about the entry, so it must not be treated as damaged. Load
    // returns the plain record and logs the reason, and the value stays under its own key to be
    // read once the config is back.
    EXPECT_EQ(OmbrelJsonSaveData::Load(), OmbrelJsonSaveData{});
    Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("QN.Basic.Config"), std::string::npos) << errors[0];
    EXPECT_EQ(store->GetString(ProgressKey), value);
    EXPECT_FALSE(store->HasKey(ProgressKey + ".backup"));
}

TEST_F(SaveData, WithoutAStoreNothingCrashes)
{
    QN::SaveDataContext::SetStore(nullptr);
    EXPECT_FALSE(OmbrelJsonSaveData::IsExist());
    EXPECT_EQ(OmbrelJsonSaveData::Load(), OmbrelJsonSaveData{});
    OmbrelJsonSaveData::Default().Save();
    // Only the last line is examined, which belongs to the save; the number of lines logged before
    // it is left open.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("no preference store"), std::string::npos) << errors.back();
}

} // namespace
