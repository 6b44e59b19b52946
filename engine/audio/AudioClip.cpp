/*
 * Builds sound clips from encoded WAV or OGG bytes, taking the rate, channel count and length from
 * them and keeping the bytes as they came. FromFile and the registered asset decoder both end in
 * FromBytes, which tells the format by the first four bytes. Decoded sound is added later by a
 * mixer through SetMixerData and found again with MixerData.
 */
#include "engine/audio/AudioClip.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <SDL.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/bundle/AssetTypes.h"

namespace Engine
{

AudioClip::~AudioClip() = default;

// Looks for an exact pitch match, so a mixer must round the pitch the same way for storing and
// finding. A hit refers into the list and may dangle after the next SetMixerData; a miss gives an
// empty pointer.
const std::shared_ptr<void>& AudioClip::MixerData(float pitch) const
{
    static const std::shared_ptr<void> none;
    for (const auto& [p, data] : decoded)
        if (p == pitch)
            return data;
    return none;
}

void AudioClip::SetMixerData(float pitch, std::shared_ptr<void> data) const
{
    decoded.emplace_back(pitch, std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::vector<std::uint8_t> data, std::string clipName,
                                                std::string* error)
{
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = std::move(clipName);
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip>
    {
        if (error)
            *error = "sound '" + clip->name + "': " + why;
        return nullptr;
    };
    // Twelve bytes keep the four-byte comparisons below in range; the upper limit keeps the size
    // within the int that SDL and stb_vorbis take.
    if (data.size() < 12 || data.size() > static_cast<std::size_t>(INT32_MAX))
        return fail("too short to be WAV or OGG");
    if (std::equal(data.begin(), data.begin() + 4, "RIFF"))
    {
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
            return fail(std::string("not a readable WAV file (") + SDL_GetError() + ")");
        // Length is counted in whole frames: 16-bit stereo has 4-byte frames, so 176400 bytes at
        // 44100 Hz are 44100 frames, or 1 second.
        int frameBytes = (SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
        clip->frequency = spec.freq;
        clip->channels = spec.channels;
        clip->length =
            frameBytes > 0 && spec.freq > 0
                ? static_cast<float>(length / static_cast<Uint32>(frameBytes)) / static_cast<float>(spec.freq)
                : 0.f;
        // The samples served only to measure the length; the mixer decodes from the kept bytes.
        SDL_FreeWAV(buffer);
    }
    else if (std::equal(data.begin(), data.begin() + 4, "OggS"))
    {
        int err = 0;
        stb_vorbis* v = stb_vorbis_open_memory(data.data(), static_cast<int>(data.size()), &err, nullptr);
        if (!v)
            return fail("not a readable OGG Vorbis file (error " + std::to_string(err) + ")");
        stb_vorbis_info info = stb_vorbis_get_info(v);
        clip->frequency = static_cast<int>(info.sample_rate);
        clip->channels = info.channels;
        clip->length = stb_vorbis_stream_length_in_seconds(v);
        stb_vorbis_close(v);
    }
    else
        return fail("neither WAV nor OGG data");
    clip->bytes = std::move(data);
    return clip;
}

void AudioClip::RegisterAssetType()
{
    AssetTypes::Register<AudioClip>(
        "AudioClip",
        [](const AssetSource& source)
        {
            std::string error;
            auto clip = FromBytes(std::vector<std::uint8_t>(source.Bytes.begin(), source.Bytes.end()),
                                  std::string(source.ShortName()), &error);
            // The decoder reports failure by throwing, which AssetBundle::LoadAssetOfType turns
            // into its error text.
            if (!clip)
                throw std::runtime_error(error);
            return clip;
        });
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        if (error)
            *error = "cannot open sound file '" + path + "'";
        return nullptr;
    }
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromBytes(std::move(data), path, error);
}

} // namespace Engine
