#pragma once
// Registers the audio components (SoundManager, UISelectableSoundHelper) by
// their prefab type names and the addressable sound-clip type. Idempotent.
namespace Quorl
{

void RegisterAudioTypes();

} // namespace Quorl
