#pragma once
// Playback channels. The SDL2_mixer backend plays through the sound device
// (or SDL's dummy driver when there is no sound card, which still plays in
// real time); the null backend, used headless, keeps the same channel state
// on a clock so playback can be asserted without any device.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace Engine
{

// A playing sound on a channel; stale once the channel is reused.
struct Voice
{
    int Channel = -1;
    std::uint64_t Serial = 0;
    explicit operator bool() const { return Channel >= 0; }
};

struct PlayParameters
{
    bool Loop = false;
    float Volume = 1.f; // 0..1
    float Pitch = 1.f;  // playback speed, > 0
};

class Mixer
{
public:
    virtual ~Mixer() = default;
    virtual const char* Name() const = 0;
    virtual int ChannelCount() const = 0;
    // A free channel's voice, or an empty voice when all are busy (logged).
    virtual Voice Play(const AudioClip& clip, const PlayParameters& parameters) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual void StopAll() = 0;
    virtual bool IsPlaying(Voice voice) const = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    virtual void SetPaused(Voice voice, bool paused) = 0;
};

// Channels the audio module opens: room for a pool of 32 effect sources
// plus music and ambient, with headroom for one-shots and UI sounds.
inline constexpr int DefaultChannelCount = 64;

// Clock in seconds for the null mixer.
using MixerClock = std::function<double()>;
std::unique_ptr<Mixer> MakeNullMixer(MixerClock clock, int channels = DefaultChannelCount);
// Opens the sound device, falling back to SDL's dummy driver; nullptr and
// `error` when even that fails.
std::unique_ptr<Mixer> MakeSdlMixer(int channels = DefaultChannelCount, std::string* error = nullptr);

// The mixer AudioSource components play on; a null mixer on the frame clock
// until the audio module installs another.
struct Audio
{
    static Mixer& Current();
    static void SetMixer(std::unique_ptr<Mixer> mixer);
};

} // namespace Engine
