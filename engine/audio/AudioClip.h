#pragma once
// A sound: WAV or OGG Vorbis bytes with their length, decoded for the mixer
// on first play.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Engine
{

class AudioClip
{
public:
    // Nullptr with `error` naming the clip when the bytes are neither WAV nor OGG.
    static std::shared_ptr<AudioClip> FromBytes(std::vector<std::uint8_t> bytes, std::string name,
                                                std::string* error = nullptr);
    static std::shared_ptr<AudioClip> FromFile(const std::string& path, std::string* error = nullptr);
    // Registers "AudioClip" (WAV/OGG bytes) with AssetTypes, so bundles and
    // addressables load sounds, named after the last part of their name or
    // address; called by AudioSource::Register.
    static void RegisterAssetType();
    ~AudioClip();

    const std::string& Name() const { return name; }
    float Length() const { return length; } // seconds
    int Frequency() const { return frequency; }
    int Channels() const { return channels; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes; }

    // Mixer-side decoded sound, owned by the clip (freed with it); keyed by pitch.
    const std::shared_ptr<void>& MixerData(float pitch) const;
    void SetMixerData(float pitch, std::shared_ptr<void> data) const;

private:
    AudioClip() = default;
    std::string name;
    std::vector<std::uint8_t> bytes;
    float length = 0.f;
    int frequency = 0;
    int channels = 0;
    mutable std::vector<std::pair<float, std::shared_ptr<void>>> decoded;
};

} // namespace Engine
