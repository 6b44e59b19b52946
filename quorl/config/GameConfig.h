#pragma once
// The game's own configuration asset "GameConfig" (built-in resources). It
// has no values yet; the asset exists so game settings have their place.
#include "engine/assets/ConfigAsset.h"
#include "engine/core/FieldVisitor.h"

namespace Quorl::Merrow
{

class GameConfig : public Engine::ConfigAsset<GameConfig>
{
public:
    static constexpr const char* ConfigName = "GameConfig";

    void Visit(Engine::FieldVisitor&) {}
};

} // namespace Quorl::Merrow
