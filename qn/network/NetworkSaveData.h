#pragma once
// The installation's identifier and the account the server issued to this
// device, kept in an encrypted device-local record (Load, Save, Delete of
// JsonSaveData).
#include <string>

#include "engine/core/FieldVisitor.h"
#include "qn/persistence/JsonSaveData.h"

namespace QN::Network
{

class NetworkSaveData : public QN::JsonSaveData<NetworkSaveData>
{
public:
    static constexpr std::string_view FullTypeName = "QN.Network.NetworkSaveData";

    const std::string& UUID() const { return uuid; }
    void SetUUID(std::string value) { uuid = std::move(value); }
    const std::string& UserId() const { return userId; }
    void SetUserId(std::string value) { userId = std::move(value); }
    const std::string& Password() const { return password; }
    void SetPassword(std::string value) { password = std::move(value); }
    // Both userId and password are set: this installation holds an account.
    bool IsEntry() const { return !userId.empty() && !password.empty(); }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("uuid", uuid);
        v.Field("userId", userId);
        v.Field("password", password);
    }

    // A random version-4 UUID: 36 characters, lower-case hex, 8-4-4-4-12.
    static std::string NewUuid();

private:
    std::string uuid;
    std::string userId;
    std::string password;
};

} // namespace QN::Network
