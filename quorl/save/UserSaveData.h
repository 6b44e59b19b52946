#pragma once
// The device-local user record opened at boot; it has no fields yet.
#include <string_view>

#include "engine/core/FieldVisitor.h"
#include "qn/persistence/JsonSaveData.h"

namespace Quorl
{

class UserSaveData : public QN::JsonSaveData<UserSaveData>
{
public:
    static constexpr std::string_view FullTypeName = "Quorl.UserSaveData";

    void Visit(Engine::FieldVisitor&) {}
};

} // namespace Quorl
