/*
 * Plays clips through SDL_mixer. MakeSdlMixer loads the library, opens a device or else the dummy
 * driver, and only then builds the mixer, whose constructor already needs both. Play gets a
 * decoded chunk from ChunkFor, which caches it on the clip by pitch, and starts it on a free
 * channel. Each start stamps the channel with a new serial, and the calls that take a voice
 * compare serials first, so an old voice cannot touch a sound that has since taken its channel.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/Mixer.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"

namespace Engine
{
namespace
{

// The loaded library: MakeSdlMixer loads it before anything here runs.
const MixerLibrary& Mix()
{
    return *LoadMixerLibrary(nullptr);
}

// A decoded (and, for pitch ≠ 1, resampled) chunk in the device format.
struct Chunk
{
    Mix_Chunk* Handle = nullptr;
    std::vector<Uint8> Samples; // owns the samples of resampled chunks
    // The body runs before Samples is destroyed, and Mix_FreeChunk halts channels still playing
    // the chunk, so none is left reading freed samples.
    ~Chunk()
    {
        if (Handle)
            Mix().FreeChunk(Handle);
    }
};

class SdlMixer final : public Mixer
{
public:
    explicit SdlMixer(int count)
        : serials(static_cast<std::size_t>(count), 0)
    {
        // The device may have opened with another rate or layout than requested; resampling needs
        // the real one.
        Mix().QuerySpec(&frequency, &format, &channelsOut);
    }

    ~SdlMixer() override
    {
        Mix().HaltChannel(-1);
        Mix().CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override
    {
        const char* d = SDL_GetCurrentAudioDriver();
        return d ? d : "SDL_mixer";
    }
    int ChannelCount() const override { return static_cast<int>(serials.size()); }

    Voice Play(const AudioClip& clip, const PlayParameters& p) override
    {
        Mix_Chunk* chunk = ChunkFor(clip, p.Pitch > 0.f ? p.Pitch : 1.f);
        if (!chunk)
            return {};
        // Channel -1 picks the first free one; a loop count of -1 repeats endlessly and 0 plays
        // once.
        int ch = Mix().PlayChannel(-1, chunk, p.Loop ? -1 : 0);
        if (ch < 0 || static_cast<std::size_t>(ch) >= serials.size())
        {
            Log::Warning("sound '{}' not played: {}", clip.Name(), Mix_GetError());
            return {};
        }
        // A channel keeps the volume of its previous sound, so it is set on each start.
        Mix().Volume(ch, ToMixVolume(p.Volume));
        // Counting up before use makes the first serial 1, leaving 0 to mean that no voice owns
        // the channel. If channel 3 held serial 7 and is reused as 8, the voice {3, 7} no longer
        // matches.
        serials.at(static_cast<std::size_t>(ch)) = ++serial;
        return {ch, serial};
    }

    void Stop(Voice v) override
    {
        if (Owns(v))
        {
            Mix().HaltChannel(v.Channel);
            serials.at(static_cast<std::size_t>(v.Channel)) = 0;
        }
    }

    void StopAll() override
    {
        Mix().HaltChannel(-1);
        std::fill(serials.begin(), serials.end(), 0);
    }

    // A sound that ends by itself leaves its serial in place, so the channel has to be asked as
    // well.
    bool IsPlaying(Voice v) const override { return Owns(v) && Mix().Playing(v.Channel) != 0; }

    void SetVolume(Voice v, float volume) override
    {
        if (Owns(v))
            Mix().Volume(v.Channel, ToMixVolume(volume));
    }

    void SetPaused(Voice v, bool paused) override
    {
        if (!Owns(v))
            return;
        if (paused)
            Mix().Pause(v.Channel);
        else
            Mix().Resume(v.Channel);
    }

private:
    static int ToMixVolume(float v)
    {
        // Maps 0..1 to SDL_mixer's 0..128; 0.5 becomes 64.
        return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
    }

    bool Owns(Voice v) const
    {
        return v.Channel >= 0 && static_cast<std::size_t>(v.Channel) < serials.size() && v.Serial != 0 &&
               serials.at(static_cast<std::size_t>(v.Channel)) == v.Serial;
    }

    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch)
    {
        // Pitches are kept to 1/100 so a sliding pitch does not build endless chunks.
        pitch = std::round(pitch * 100.f) / 100.f;
        if (const auto& cached = clip.MixerData(pitch))
            return static_cast<Chunk*>(cached.get())->Handle;
        auto chunk = std::make_shared<Chunk>();
        const auto& bytes = clip.Bytes();
        if (pitch == 1.f)
        {
            // The final 1 makes the loader close the stream. The chunk holds its own decoded
            // samples, so it does not depend on the clip's bytes.
            chunk->Handle =
                Mix().LoadWavRw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            if (!chunk->Handle)
            {
                Log::Error("sound '{}' could not be decoded: {}", clip.Name(), Mix_GetError());
                return nullptr;
            }
        }
        else
        {
            // Resampling starts from the clip decoded at normal pitch; this call goes one level
            // deep and caches that chunk too.
            Mix_Chunk* base = ChunkFor(clip, 1.f);
            if (!base)
                return nullptr;
            // Playing at `pitch` = treating the samples as recorded at frequency × pitch.
            SDL_AudioCVT cvt;
            // At 48000 Hz and pitch 1.5 the samples are declared as 72000 Hz; converting them to
            // 48000 leaves two thirds as many, so the sound is shorter and higher.
            int rate = std::max(1, static_cast<int>(std::lround(frequency * pitch)));
            if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channelsOut), rate, format,
                                  static_cast<Uint8>(channelsOut), frequency) < 0)
            {
                Log::Error("sound '{}' cannot play at pitch {}: {}", clip.Name(), pitch, SDL_GetError());
                // Falls back to normal pitch and caches nothing for this one, so the next play
                // tries the conversion again.
                return base;
            }
            cvt.len = static_cast<int>(base->alen);
            // SDL converts in place and may need len_mult times the input size while it works.
            chunk->Samples.resize(static_cast<std::size_t>(cvt.len) *
                                  static_cast<std::size_t>(std::max(1, cvt.len_mult)));
            std::copy_n(base->abuf, base->alen, chunk->Samples.data());
            cvt.buf = chunk->Samples.data();
            if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
            {
                Log::Error("sound '{}' cannot play at pitch {}: {}", clip.Name(), pitch, SDL_GetError());
                return base;
            }
            // Cut to the converted length before the pointer is taken below, since the chunk
            // refers to this buffer without copying it.
            chunk->Samples.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
            chunk->Handle =
                Mix().QuickLoadRaw(chunk->Samples.data(), static_cast<Uint32>(chunk->Samples.size()));
        }
        Mix_Chunk* handle = chunk->Handle;
        clip.SetMixerData(pitch, std::move(chunk));
        return handle;
    }

    std::vector<std::uint64_t> serials;
    std::uint64_t serial = 0;
    int frequency = 48000;
    Uint16 format = AUDIO_S16SYS;
    int channelsOut = 2;
};

bool OpenDevice(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    Mix().Init(MIX_INIT_OGG);
    if (Mix().OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0)
    {
        error = Mix_GetError();
        // Balances the successful init above, so that a second attempt can start with another
        // driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<Mixer> MakeSdlMixer(int channels, std::string* error)
{
    std::string why;
    if (LoadMixerLibrary(&why) == nullptr)
    {
        if (error)
            *error = "cannot open audio: " + why;
        return nullptr;
    }
    // Without a sound card (no /dev/snd) go straight to the dummy driver
    // rather than letting ALSA fail noisily.
#ifndef __EMSCRIPTEN__ // the browser's Web Audio has no device file
    std::error_code ec;
    // A driver chosen through the environment is tried first, even when /dev/snd is absent.
    bool chosen = std::getenv("SDL_AUDIODRIVER") != nullptr;
    if (!chosen && !std::filesystem::exists("/dev/snd", ec))
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
#endif
    if (!OpenDevice(why))
    {
        // SDL's dummy driver still plays in real time, so playback state advances.
        Log::Warning("no sound device ({}); using the silent dummy audio driver", why);
        // Override priority is needed because an environment variable beats a hint of normal
        // priority.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenDevice(why))
        {
            if (error)
                *error = "cannot open audio, not even the dummy driver: " + why;
            return nullptr;
        }
    }
    // The library's channels and the mixer's serials get the same count, at least one, because
    // channel numbers index the serials.
    Mix().AllocateChannels(std::max(1, channels));
    return std::make_unique<SdlMixer>(std::max(1, channels));
}

} // namespace Engine
