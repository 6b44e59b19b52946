/*
 * Registers a decoder that turns the bytes of an addressable sound into an AudioClip.
 */
#include "quorl/sound/AudioClipAsset.h"

#include <stdexcept>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/bundle/AssetTypes.h"

namespace Quorl
{

void RegisterAudioClipAssetType()
{
    if (Engine::AssetTypes::IsRegistered("AudioClip"))
        return;
    Engine::AssetTypes::Register<Engine::AudioClip>(
        "AudioClip",
        [](const Engine::AssetSource& source)
        {
            const std::string_view address = source.Name;
            // For "Sound/SE/click" the last slash is at 8, so the name is "click"; without a slash
            // the whole address is used. SoundManager::Holds compares this name with the requested
            // one.
            const auto slash = address.rfind('/');
            std::string name(slash == std::string_view::npos ? address : address.substr(slash + 1));
            std::string error;
            auto clip = Engine::AudioClip::FromBytes(
                std::vector<std::uint8_t>(source.Bytes.begin(), source.Bytes.end()), name, &error);
            // Throwing is how the decoder reports bytes it can't read.
            if (!clip)
                throw std::runtime_error(error.empty() ? "not a WAV or OGG sound" : error);
            return clip;
        });
}

} // namespace Quorl
