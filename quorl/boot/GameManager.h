#pragma once
// Holds the device-local user record for the whole run.
#include <optional>

#include "qn/core/SingletonClass.h"
#include "quorl/save/UserSaveData.h"

namespace Quorl
{

class GameManager : public QN::SingletonClass<GameManager>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::GameManager";

    GameManager() = default;

    // Opens the user record; a record not stored (or moved aside as damaged
    // while loading) is stored once. Does nothing when already open.
    void Initialize();
    // The opened record (nullptr before Initialize).
    Quorl::UserSaveData* UserSaveData() { return userSaveData ? &*userSaveData : nullptr; }
    // Deletes the stored record; the open one stays in memory.
    void DeleteUserSaveData();

private:
    std::optional<Quorl::UserSaveData> userSaveData;
};

} // namespace Quorl
