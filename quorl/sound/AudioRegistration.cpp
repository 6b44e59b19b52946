#include "quorl/sound/AudioRegistration.h"

#include "quorl/sound/AudioClipAsset.h"
#include "quorl/sound/SoundManager.h"
#include "quorl/sound/UISelectableSoundHelper.h"
#include "engine/core/ComponentRegistry.h"

namespace Quorl
{

void RegisterAudioTypes()
{
    Engine::ComponentRegistry::Register<SoundManager>("SoundManager");
    Engine::ComponentRegistry::Register<UISelectableSoundHelper>("UISelectableSoundHelper");
    RegisterAudioClipAssetType();
}

} // namespace Quorl
