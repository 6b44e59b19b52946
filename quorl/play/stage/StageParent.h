#pragma once
// The root of every stage template: gives the stage's renderers the
// materials of its colour set before the first frame. Grass sunk below the
// green's surface (a pit's floor) gets the stripes in shade.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/stage/GroundColorData.h"

namespace Engine
{
class MeshRenderer;
}

namespace Quorl::Game::Stage
{

class StageParent : public Engine::Component
{
public:
    void SetMaterial(const GroundColorData::MaterialPtr& stripe, const GroundColorData::MaterialPtr& simple,
                     const GroundColorData::MaterialPtr& hole, const GroundColorData::MaterialPtr& cone);

    // Grass whose top lies this far below the surface (y 0) or more is in shade.
    static constexpr float SunkenTopY = -0.1f;
    static constexpr float SunkenShade = 0.6f;

    int ColorIndex() const { return colorIndex; }
    void SetColorIndex(int value) { colorIndex = value; }
    // Gives the renderers the materials of colour set ColorIndex(); false
    // (ColorError() says why) when the list or the set is missing.
    bool ApplyColorSet();
    // Why the colour set could not be applied; empty when it was.
    const std::string& ColorError() const { return colorError; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "StageParent"; }

protected:
    void Awake() override;

private:
    void ShadeSunkenGrass(const GroundColorData::MaterialPtr& stripe);

    ContentReference<GroundColorDataList> groundColorDataList;
    std::vector<Engine::MeshRenderer*> stripeRendererList;
    std::vector<Engine::MeshRenderer*> simpleRendererList;
    std::vector<Engine::MeshRenderer*> holeRendererList;
    std::vector<Engine::MeshRenderer*> coneRendererList;
    int colorIndex = 0;
    std::string colorError;
};

} // namespace Quorl::Game::Stage
