/*
 * Binds the audio components to their prefab type names, then adds the clip decoder, which skips
 * itself when already registered.
 */
#include "audio/AudioRegistration.h"

#include "audio/AudioClipAsset.h"
#include "audio/SoundManager.h"
#include "audio/UISelectableSoundHelper.h"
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
