/*
 * Gives a component one main sound and overlapping one-shots, and sets up the mixer they play on.
 * Play keeps the voice the mixer hands back, and the later volume, pause and stop calls pass that
 * voice on. One-shot voices go in a separate list, so starting one leaves the main voice alone and
 * OnDisable can still stop them. Register adds a module with two functions: the first installs a
 * null mixer when headless and a deferred one otherwise, the second stops the sounds and takes the
 * mixer away.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/audio/DeferredMixer.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Module.h"
#include "engine/core/Time.h"

namespace Engine
{

void AudioSource::SetVolume(float value)
{
    volume = std::clamp(value, 0.f, 1.f);
    Audio::Current().SetVolume(voice, EffectiveVolume());
}

void AudioSource::SetPitch(float value)
{
    // Zero, negative and NaN values all fail the comparison and become 0.01, because the mixer
    // expects a speed above zero.
    pitch = value > 0.f ? value : 0.01f;
}

float AudioSource::EffectiveVolume(float scale) const
{
    // Clamped after scaling: volume 0.5 with scale 3 gives 1.5, which plays as 1.
    return Mute ? 0.f : std::clamp(volume * scale, 0.f, 1.f);
}

void AudioSource::Play()
{
    auto& mixer = Audio::Current();
    // The old voice is stopped first, since overwriting it would leave its sound running with no
    // handle to stop it.
    mixer.Stop(voice);
    voice = {};
    paused = false;
    if (!Clip)
    {
        Log::Warning("AudioSource on '{}' has no clip to play",
                     GetGameObject() ? GetGameObject()->Name() : "?");
        return;
    }
    voice = mixer.Play(*Clip, {Loop, EffectiveVolume(), pitch});
}

void AudioSource::Stop()
{
    Audio::Current().Stop(voice);
    voice = {};
    paused = false;
}

void AudioSource::Pause()
{
    if (voice && !paused)
    {
        Audio::Current().SetPaused(voice, true);
        paused = true;
    }
}

void AudioSource::UnPause()
{
    if (voice && paused)
    {
        Audio::Current().SetPaused(voice, false);
        paused = false;
    }
}

bool AudioSource::IsPlaying() const
{
    // A paused sound counts as not playing, whatever the mixer says about its channel.
    return !paused && Audio::Current().IsPlaying(voice);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale)
{
    if (!clip)
    {
        Log::Warning("AudioSource on '{}': PlayOneShot without a clip",
                     GetGameObject() ? GetGameObject()->Name() : "?");
        return;
    }
    auto& mixer = Audio::Current();
    // Finished one-shots are dropped here, so the list does not grow with each sound played.
    std::erase_if(oneShots, [&](Voice v) { return !mixer.IsPlaying(v); });
    if (Voice v = mixer.Play(*clip, {false, EffectiveVolume(volumeScale), pitch}))
        oneShots.push_back(v);
}

void AudioSource::Visit(FieldVisitor& v)
{
    v.Field("loop", Loop);
    v.Field("playOnAwake", PlayOnAwake);
    v.Field("mute", Mute);
    v.Field("volume", volume);
    v.Field("pitch", pitch);
    // The visitor is handed the member itself and may write it without SetVolume, so the range is
    // restored afterwards.
    volume = std::clamp(volume, 0.f, 1.f);
}

void AudioSource::Awake()
{
    // Without a clip this stays quiet, where Play would log a warning.
    if (PlayOnAwake && Clip)
        Play();
}

void AudioSource::OnDisable()
{
    Stop();
    for (Voice v : oneShots)
        Audio::Current().Stop(v);
    oneShots.clear();
}

void AudioSource::OnDestroy()
{
    Stop();
}

namespace
{

// The frame hook that opens the sound device on the second frame.
FrameHooks::HookId& OpenHook()
{
    static FrameHooks::HookId id = 0;
    return id;
}

} // namespace

void AudioSource::Register()
{
    ComponentRegistry::Register<AudioSource>("AudioSource");
    AudioClip::RegisterAssetType();
    Modules::Register(
        {"audio",
         []
         {
             if (Application::IsHeadless())
             {
                 Audio::SetMixer(MakeNullMixer([] { return static_cast<double>(Time::UnscaledTime()); }));
                 return;
             }
             // The device opens with the first sound, or on the second frame:
             // the first frame does not wait for it.
             auto deferred = std::make_unique<DeferredMixer>(
                 []
                 {
                     std::string error;
                     auto mixer = MakeSdlMixer(DefaultChannelCount, &error);
                     if (!mixer)
                     {
                         Log::Warning("{}; sounds are silent and timed by the frame clock", error);
                         // The opener must return a mixer, because DeferredMixer dereferences the
                         // result unchecked.
                         mixer = MakeNullMixer([] { return static_cast<double>(Time::UnscaledTime()); });
                     }
                     Log::Info("audio: {} mixer, {} channels", mixer->Name(), mixer->ChannelCount());
                     return mixer;
                 },
                 DefaultChannelCount);
             DeferredMixer* opening = deferred.get();
             Audio::SetMixer(std::move(deferred));
             OpenHook() = FrameHooks::Add(FramePhase::BeforeUpdate,
                                          [opening, frames = 0]() mutable
                                          {
                                              // True on the second pass only; if a sound has
                                              // already opened the device, Open changes nothing.
                                              if (++frames == 2)
                                                  opening->Open();
                                          });
         },
         []
         {
             // Removed before the mixer goes, because the hook holds a bare pointer to it.
             FrameHooks::Remove(OpenHook());
             OpenHook() = 0;
             Audio::Current().StopAll();
             Audio::SetMixer(nullptr);
         },
         30});
}

} // namespace Engine
