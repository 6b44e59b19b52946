#pragma once
// Generic base of the encrypted JSON save records. A record derives from
// JsonSaveData<Itself>, names its full type and lists its public fields:
//
//     struct UserSaveData : QN::JsonSaveData<UserSaveData>
//     {
//         static constexpr std::string_view FullTypeName = "Quorl.UserSaveData";
//         void Visit(Engine::FieldVisitor&) {}
//     };
//
// Each record type has one entry in the preference store (see
// SaveRecordStore.h for its form). Load and Save never fail: errors are
// written to the log and the plain record is returned or nothing is stored.
#include <string>
#include <string_view>

#include "engine/json/JsonUtility.h"
#include "qn/persistence/SaveRecordStore.h"

namespace QN
{

template <class T> class JsonSaveData
{
public:
    static constexpr int BlockByteSize = static_cast<int>(SaveRecordStore::BlockByteSize);

    // Whether the store holds an entry for T.
    static bool IsExist() { return SaveRecordStore::IsExist(T::FullTypeName); }

    // T's stored record; a plain T when none is stored or it cannot be decoded.
    // Fields missing from the stored JSON keep their plain values.
    static T Load()
    {
        T record{};
        SaveRecordStore::Load(T::FullTypeName, [&](std::string_view json)
                              { record = Engine::JsonUtility::FromJson<T>(json); });
        return record;
    }

    // Encrypts and stores this record under a fresh IV; flushes the store.
    void Save() const
    {
        SaveRecordStore::Save(T::FullTypeName,
                              [this] { return Engine::JsonUtility::ToJson(static_cast<const T&>(*this)); });
    }

    // Removes T's entry and flushes the store.
    void Delete() const { SaveRecordStore::Delete(T::FullTypeName); }

    bool operator==(const JsonSaveData&) const = default;

protected:
    static std::string SaveDataKey() { return SaveRecordStore::StoreKey(T::FullTypeName); }
};

} // namespace QN
