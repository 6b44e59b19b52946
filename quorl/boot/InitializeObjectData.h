#pragma once
// The start-up data at "ScriptableObject/Common/Initialize Object Data": the
// templates of the persistent services, instantiated in list order before
// anything else runs. Each entry names a template in the built-in resources
// (content/Resources/<name>.prefab.json). The scene loader must be among them.
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace Quorl::Common
{

class InitializeObjectData
{
public:
    static constexpr const char* AssetTypeName = "InitializeObjectData";

    // When false, nothing is instantiated.
    bool IsLoad = true;

    const std::vector<std::string>& InitializeObjectList() const { return initializeObjectList; }
    void SetInitializeObjectList(std::vector<std::string> list) { initializeObjectList = std::move(list); }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("IsLoad", IsLoad);
        v.Field("InitializeObjectList", initializeObjectList);
    }

    // Registers the addressable asset type (JSON of the fields above); idempotent.
    static void RegisterAssetType();

private:
    std::vector<std::string> initializeObjectList;
};

} // namespace Quorl::Common
