#pragma once
// Holds the game's master-data tables for the whole run. Its template lives
// in the built-in resources under "MasterDataManager"; the first use of
// Instance() instantiates it and keeps the object across scene changes.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "qn/util/WorldMaster.h"

namespace Quorl
{

class MasterDataManager : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::MasterDataManager";
    static constexpr std::string_view TemplateName = "MasterDataManager";

    // The live instance; on first use (or after it was destroyed) the template
    // is loaded, instantiated and kept across scene changes. Nullptr when the
    // template is missing or holds no MasterDataManager (logged).
    static MasterDataManager* Instance();

    // The rows of the world table.
    const std::vector<QN::Excel::WorldMaster::Param>& WorldMaster() const { return worldMaster.param; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "MasterDataManager"; }

    static void Register();

protected:
    void OnDestroy() override;

private:
    QN::Excel::WorldMaster worldMaster;
};

} // namespace Quorl
