/*
 * Links the audio components' type names to their classes and adds the clip decoder, so that
 * prefabs and sound assets can be loaded.
 */
#include "quorl/sound/AudioRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "quorl/sound/AudioClipAsset.h"
#include "quorl/sound/SoundManager.h"
#include "quorl/sound/UISelectableSoundHelper.h"

namespace Quorl
{

void RegisterAudioTypes()
{
    Engine::ComponentRegistry::Register<SoundManager>("SoundManager");
    Engine::ComponentRegistry::Register<UISelectableSoundHelper>("UISelectableSoundHelper");
    RegisterAudioClipAssetType();
}

} // namespace Quorl
