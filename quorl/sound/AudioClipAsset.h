#pragma once
// Sound clips in the addressable assets: entries of type "AudioClip" (WAV or
// OGG bytes) become clips named after the last part of their address
// ("Sound/SE/click" -> "click"), the name the sound manager asks for.
namespace Quorl
{

// Registers the decoder unless another module already did; idempotent.
void RegisterAudioClipAssetType();

} // namespace Quorl
